// The JSON-RPC endpoint on a method table of its own, without the module: one reading of the
// body, dispatch by name, the envelope around each outcome.
#include <gtest/gtest.h>

#include "appserver/rpc/CallReader.h"
#include "appserver/rpc/Refusal.h"
#include "appserver/rpc/RpcEndpoint.h"
#include "host/data/RecordPacket.h"

namespace rqm::appserver {
namespace {

// Copies a span by its length, since it points into a larger body and has no terminator of its
// own; std::string also prints readably on failure.
std::string text(QByteArrayView bytes) {
  return bytes.toByteArray().toStdString();
}

// The members come in an unusual order, with an unknown nested one between them, to show that
// neither disturbs the reading.
TEST(CallReader, RecordsWhereEachMemberAndArgumentLies) {
  const QByteArray body =
      R"({"params":[ "0001" , {"a":[1,2]},null,-1.5e3],"x":{"y":[]},"id":12345678901234567890,)"
      R"("method":"m\u00e9","jsonrpc":"2.0"})";
  const RpcBody read = readRpcBody(body);
  ASSERT_FALSE(read.batch);
  ASSERT_EQ(read.calls.size(), 1);
  const RpcCall& call = read.calls.first();
  EXPECT_TRUE(call.isObject);
  EXPECT_FALSE(call.duplicateMember);
  // The id is kept as raw text. This one is above the signed 64-bit range and has no exact double,
  // so converting it would change the digits sent back to the caller.
  EXPECT_EQ(text(*call.id), "12345678901234567890");
  EXPECT_EQ(text(*call.jsonrpc), "\"2.0\"");
  EXPECT_EQ(call.methodName, QStringLiteral("mé"));
  const RpcArguments& args = call.arguments;
  ASSERT_EQ(args.size(), 4);
  EXPECT_EQ(args.kind(0), RpcArguments::Kind::Text);
  EXPECT_EQ(args.text(0), QStringLiteral("0001"));
  EXPECT_EQ(args.kind(1), RpcArguments::Kind::Object);
  EXPECT_EQ(text(args.json(1)), R"({"a":[1,2]})");
  EXPECT_EQ(args.kind(2), RpcArguments::Kind::Null);
  EXPECT_EQ(args.number(3), -1500.0);
  // The spans point into the body itself: nothing was copied.
  EXPECT_GE(args.json(1).data(), body.constData());
  EXPECT_LT(args.json(1).data(), body.constData() + body.size());
}

// Faulty elements stay in the list at their own position, flagged, so one bad call does not spoil
// its neighbours.
TEST(CallReader, ReadsABatchAndMarksWhatIsNoCall) {
  const RpcBody read =
      readRpcBody(R"([1, {"method":"a","method":"b"}, {"jsonrpc":"2.0","params":{"k":1}}])");
  ASSERT_TRUE(read.batch);
  ASSERT_EQ(read.calls.size(), 3);
  EXPECT_FALSE(read.calls[0].isObject);
  EXPECT_TRUE(read.calls[1].duplicateMember);
  EXPECT_EQ(text(*read.calls[2].params), R"({"k":1})");
  // Named params are kept as raw text but yield no positional arguments.
  EXPECT_EQ(read.calls[2].arguments.size(), 0);
  EXPECT_TRUE(readRpcBody("[]").calls.isEmpty());
}

// In order: an empty body, an unclosed object, a trailing comma, two texts in a row, an unclosed
// batch, and an escape that is half of a surrogate pair.
TEST(CallReader, RefusesABodyThatIsNotOneJsonText) {
  for (const char* body : {"", "{", R"({"params":[1,]})", R"({"a":1} {"b":2})", R"([{"id":1},)",
                           R"({"method":"\ud800"})"})
    EXPECT_THROW(readRpcBody(body), PacketError) << body;
}

// A table of three methods: one answers its argument, one refuses, one writes then fails.
class Dispatch : public ::testing::Test {
 protected:
  Dispatch() {
    // Turns a refusal's message into the JSON value to answer with: no becomes "failed: no",
    // quotes included.
    const auto failure = [](const QString& message) {
      return "\"failed: " + message.toUtf8() + "\"";
    };
    // Accepts one or two arguments, as the cases below show. The {0} lists the argument positions
    // handed back in "out"; other positions come back as null, so [1,2] gives [1,null].
    methods.add({"echo",
                 1,
                 1,
                 {0},
                 [](const RpcArguments& args, const CallInfo& call, QByteArray& value) {
                   value += args.json(0).toByteArray();
                   lastOperator = call.operatorCode;
                   return Outcome::ok();
                 },
                 failure});
    methods.add({"refuse",
                 0,
                 0,
                 {},
                 [](const RpcArguments&, const CallInfo&, QByteArray& value) {
                   // Leaves an unclosed string behind on purpose: the endpoint has to drop what
                   // was written before a refusal, or the answer would not be valid JSON.
                   value += "\"half of a value";
                   return Outcome::refused(QStringLiteral("no"));
                 },
                 failure});
    methods.add({"fault",
                 0,
                 0,
                 {},
                 [](const RpcArguments&, const CallInfo&, QByteArray&) -> Outcome {
                   // A fault is answered as a JSON-RPC error with this code, unlike a refusal,
                   // which is still a result.
                   throw RpcFault(rpc::kInvalidParams, QStringLiteral("bad argument"));
                 },
                 failure});
  }
  RpcReply call(const QByteArray& body) { return RpcEndpoint(methods).handle(body, "ANA"); }

  MethodTable methods;
  // Static so that the captureless handler above can write to it.
  static inline QString lastOperator;
};

TEST_F(Dispatch, WritesEachOutcomeInTheOneEnvelope) {
  // The outcome is a short text kept apart from the body. The last case has no id and is therefore
  // a notification: it runs and reports ok, but its body is empty. Missing params count as no
  // arguments, and a wrong count is an error that names the range.
  const struct {
    const char* body;
    const char* answer;
    const char* outcome;
  } cases[] = {
      {R"({"jsonrpc":"2.0","id":1,"method":"echo","params":[{"k":[1]}]})",
       R"({"jsonrpc":"2.0","id":1,"result":{"value":{"k":[1]},"out":[{"k":[1]}]}})", "ok"},
      {R"({"jsonrpc":"2.0","id":"a","method":"echo","params":[1,2]})",
       R"({"jsonrpc":"2.0","id":"a","result":{"value":1,"out":[1,null]}})", "ok"},
      {R"({"jsonrpc":"2.0","id":2,"method":"refuse"})",
       R"({"jsonrpc":"2.0","id":2,"result":{"value":"failed: no","out":[]}})", "refused"},
      {R"({"jsonrpc":"2.0","id":3,"method":"fault","params":[]})",
       R"({"jsonrpc":"2.0","id":3,"error":{"code":-32602,"message":"bad argument"}})",
       "error -32602"},
      {R"({"jsonrpc":"2.0","id":4,"method":"echo","params":[]})",
       R"({"jsonrpc":"2.0","id":4,"error":{"code":-32602,"message":"echo takes 1 or 2 arguments, 0 given"}})",
       "error -32602"},
      {R"({"jsonrpc":"2.0","id":5,"method":"none"})",
       R"({"jsonrpc":"2.0","id":5,"error":{"code":-32601,"message":"method not found: none"}})",
       "error -32601"},
      {R"({"jsonrpc":"2.0","method":"echo","params":[1]})", "", "ok"},
  };
  for (const auto& c : cases) {
    const RpcReply reply = call(c.body);
    EXPECT_EQ(reply.body.toStdString(), c.answer) << c.body;
    EXPECT_EQ(reply.outcome.toStdString(), c.outcome) << c.body;
  }
  EXPECT_EQ(lastOperator, QStringLiteral("ANA"));
}

// The middle call has no id, so it gets no entry among the answers, yet it is counted in "3
// calls".
TEST_F(Dispatch, AnswersABatchCallByCall) {
  const RpcReply reply = call(
      R"([{"jsonrpc":"2.0","id":1,"method":"refuse"},{"jsonrpc":"2.0","method":"echo","params":[0]},)"
      R"({"jsonrpc":"2.0","id":2,"method":"echo","params":["x"]}])");
  EXPECT_EQ(reply.body.toStdString(),
            R"([{"jsonrpc":"2.0","id":1,"result":{"value":"failed: no","out":[]}},)"
            R"({"jsonrpc":"2.0","id":2,"result":{"value":"x","out":["x"]}}])");
  EXPECT_EQ(reply.outcome, QStringLiteral("3 calls"));
}

}  // namespace
}  // namespace rqm::appserver
