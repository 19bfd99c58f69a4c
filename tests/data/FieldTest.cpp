/*
 * Pins down how fields turn stored values into text and back, and when they refuse a write. Tests
 * of an already open set use the shared fixture, while those that need special fields build a set
 * of their own. Each such set goes through the same order: declare the fields, create the set,
 * insert a record, then write.
 */
#include "DataSetFixture.h"

TEST_F(DataSetTest, NullFieldsReadAsEmptyZeroAndNoDate) {
  ds.Insert();
  EXPECT_TRUE(ds.FieldByName("CDFILISOLI")->IsNull());
  EXPECT_EQ(ds.FieldByName("CDFILISOLI")->AsString(), "");
  EXPECT_EQ(ds.FieldByName("VRAPROVADOSUP")->AsFloat(), 0.0);
  EXPECT_FALSE(ds.FieldByName("DTSOLISUPRI")->AsDateTime().isValid());
}

TEST_F(DataSetTest, FieldsAreDeclaredOnlyWhileClosed) {
  // The fixture has already opened the set, so a late declaration throws and leaves no field
  // behind.
  EXPECT_THROW(ds.AddField("X", TFieldType::ftString, 1), EDatabaseError);
  EXPECT_EQ(ds.FindField("x"), nullptr);
  // Names are looked up without regard to case. For an unknown name FindField returns null, while
  // FieldByName throws.
  EXPECT_EQ(ds.FindField("cdfilisoli"), ds.FieldByName("CDFILISOLI"));
  EXPECT_THROW(ds.FieldByName("NOPE"), EDatabaseError);
}

TEST(FieldText, CutsTextToItsSizeInCharacters) {
  TClientDataSet ds;
  ds.AddField("NMTIPO", TFieldType::ftString, 11);
  ds.AddField("CDFILISOLI", TFieldType::ftString, 4);
  ds.CreateDataSet();
  ds.Insert();
  // "Solicitação" has 11 characters but 13 bytes in UTF-8, so a cut by bytes would lose its end.
  ds.FieldByName("NMTIPO")->SetAsString(QString::fromUtf8("Solicitação de Suprimento"));
  ds.FieldByName("CDFILISOLI")->SetAsString("00012");
  ds.Post();
  EXPECT_EQ(ds.FieldByName("NMTIPO")->AsString(), QString::fromUtf8("Solicitação"));
  EXPECT_EQ(ds.FieldByName("CDFILISOLI")->AsString(), "0001");
  // The cut value also travels in the packet.
  const RecordPacket back = RecordPacket::fromJson(ds.Data().toJson());
  EXPECT_EQ(back.rows[0].text(back.fields, 0), QString::fromUtf8("Solicitação"));
}

TEST(FieldText, ConversionsBetweenTextNumberAndDate) {
  struct Case {
    TFieldType type;
    QString input;
    QString asString;
  } cases[] = {
      {TFieldType::ftFloat, "1,5", "1,5"},
      {TFieldType::ftFloat, "1.5", "1,5"},
      {TFieldType::ftFloat, "", ""},
      {TFieldType::ftFloat, "1250", "1250"},
      {TFieldType::ftDateTime, "05/03/2004", "05/03/2004"},
      {TFieldType::ftDateTime, "2004-03-05", "05/03/2004"},
      {TFieldType::ftDateTime, "", ""},
  };
  // Numbers are read with a comma or a point and shown with a comma; dates are read in both orders
  // and shown day first. Empty text makes the field null instead of raising an error.
  for (const Case& c : cases) {
    TClientDataSet ds;
    ds.AddField("F", c.type);
    ds.CreateDataSet();
    ds.Insert();
    ds.FieldByName("F")->SetAsString(c.input);
    EXPECT_EQ(ds.FieldByName("F")->AsString(), c.asString) << c.input.toStdString();
    EXPECT_EQ(ds.FieldByName("F")->IsNull(), c.input.isEmpty());
  }
}

TEST(FieldText, BadTextForANumberOrDateIsRefusedAndKeepsTheValue) {
  TClientDataSet ds;
  ds.AddField("V", TFieldType::ftFloat);
  ds.AddField("D", TFieldType::ftDateTime);
  ds.CreateDataSet();
  ds.Insert();
  ds.FieldByName("V")->SetAsFloat(2);
  EXPECT_THROW(ds.FieldByName("V")->SetAsString("abc"), EDatabaseError);
  // 31 February is refused rather than rolled over into March, and the field stays null.
  EXPECT_THROW(ds.FieldByName("D")->SetAsString("31/02/2004"), EDatabaseError);
  EXPECT_EQ(ds.FieldByName("V")->AsFloat(), 2.0);
  EXPECT_TRUE(ds.FieldByName("D")->IsNull());
}

TEST(FieldText, HandlersShapeTextAndOnChangeSeesTheStoredValue) {
  TClientDataSet ds;
  TField& situation = ds.AddField("IDSITUSOLISUP", TFieldType::ftString, 1);
  ds.CreateDataSet();
  // The star marks the text meant for editing, so the checks below can tell Text from DisplayText.
  situation.OnGetText = [](TField& f, QString& text, bool display) {
    text = (f.AsString() == "P" ? "Pendente" : "") + QString(display ? "" : "*");
  };
  situation.OnSetText = [](TField& f, const QString& text) {
    // The comparison is exact: "pendente" stores nothing and the field stays null, while
    // "Pendente" stores "P".
    if (text == "Pendente") f.SetAsString("P");
  };
  QString seen;
  situation.OnChange = [&](TField& f) { seen = f.AsString(); };
  ds.Insert();
  situation.SetText("pendente");
  EXPECT_TRUE(situation.IsNull());
  situation.SetText("Pendente");
  EXPECT_EQ(seen, "P");
  EXPECT_EQ(situation.DisplayText(), "Pendente");
  EXPECT_EQ(situation.Text(), "Pendente*");
}

TEST(FieldText, WritingOutsideEditOrToAReadOnlyFieldIsRefused) {
  TClientDataSet ds;
  TField& flag = ds.AddField("IDREEMBVRPROD", TFieldType::ftString, 1);
  ds.AddField("CDPRODSOLISUP", TFieldType::ftString, 10);
  ds.CreateDataSet();
  // The set is open but not in insert or edit state, so the write is refused.
  EXPECT_THROW(ds.FieldByName("CDPRODSOLISUP")->SetAsString("1"), EDatabaseError);
  flag.ReadOnly = true;
  ds.Insert();
  EXPECT_THROW(flag.SetAsString("S"), EDatabaseError);
  // A refused write must not mark the new record as modified.
  EXPECT_FALSE(ds.Modified());
}
