/*
 * Checks the two parsers that turn a client's filter text into a list: quoted keys separated by
 * commas, and situation codes each led by an underscore. Every row of a table gives a text and
 * either the list expected from it or the mark that it must end in a Refusal.
 */
#include <gtest/gtest.h>

#include "appserver/module/FilterTexts.h"
#include "appserver/rpc/Refusal.h"

namespace rqm::appserver {
namespace {

// When malformed is set, the test expects a Refusal and does not look at keys.
struct ListCase {
  const char* text;
  QStringList keys;
  bool malformed;
};

// GoogleTest finds this through the argument's type, so it must stay in the same namespace;
// failures then show the text in brackets.
void PrintTo(const ListCase& c, std::ostream* out) {
  *out << '[' << c.text << ']';
}

class ListTextTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListTextTest, ReadsKeysOrRefuses) {
  const ListCase& c = GetParam();
  if (c.malformed) {
    EXPECT_THROW(parseListText(QString::fromUtf8(c.text), "tipos"), Refusal) << c.text;
  } else {
    EXPECT_EQ(parseListText(QString::fromUtf8(c.text), "tipos"), c.keys) << c.text;
  }
}

// A doubled quote inside a key stands for one: '00''2' gives 00'2. Quoted commas do not split, and
// the text with OR comes out as a single key. An empty or blank text means no keys, while '' is
// one empty key. Blanks around commas are accepted, but a missing or stray comma is refused.
INSTANTIATE_TEST_SUITE_P(Cases, ListTextTest,
                         ::testing::Values(ListCase{"", {}, false}, ListCase{"   ", {}, false},
                                           ListCase{"'001'", {"001"}, false},
                                           ListCase{"'001','00''2'", {"001", "00'2"}, false},
                                           ListCase{" '001' , '002' ", {"001", "002"}, false},
                                           ListCase{"''", {""}, false},
                                           ListCase{"'a,b'", {"a,b"}, false},
                                           ListCase{"'x'' OR ''1''=''1'", {"x' OR '1'='1"}, false},
                                           ListCase{"001", {}, true}, ListCase{"'001", {}, true},
                                           ListCase{"'001',", {}, true},
                                           ListCase{"'001' '002'", {}, true},
                                           ListCase{"'001');DROP TABLE SOLISUPRI;--", {}, true},
                                           ListCase{",'001'", {}, true}));

struct SituationCase {
  const char* text;
  QStringList codes;
  bool malformed;
};

void PrintTo(const SituationCase& c, std::ostream* out) {
  *out << '[' << c.text << ']';
}

class SituationTextTest : public ::testing::TestWithParam<SituationCase> {};

TEST_P(SituationTextTest, ReadsPairsOrRefuses) {
  const SituationCase& c = GetParam();
  if (c.malformed) {
    EXPECT_THROW(parseSituationText(QString::fromUtf8(c.text)), Refusal) << c.text;
  } else {
    EXPECT_EQ(parseSituationText(QString::fromUtf8(c.text)), c.codes) << c.text;
  }
}

// Codes keep the order of the text, so "_C_P" gives C, P, and a repeated one is kept once: "_P_P"
// gives P. An underscore with no code after it is refused, as is a code without its underscore.
INSTANTIATE_TEST_SUITE_P(
    Cases, SituationTextTest,
    ::testing::Values(SituationCase{"", {}, false}, SituationCase{"_P", {"P"}, false},
                      SituationCase{"_C_P", {"C", "P"}, false},
                      SituationCase{"_P_L_C", {"P", "L", "C"}, false},
                      SituationCase{"_P_P", {"P"}, false}, SituationCase{"P", {}, true},
                      SituationCase{"_P_", {}, true}, SituationCase{"P_L_", {}, true},
                      SituationCase{"_'", {}, true}));

}  // namespace
}  // namespace rqm::appserver
