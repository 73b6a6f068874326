// The in-process backend's knobs for tests: latency, injected failures, a
// dropped connection and the interleaving of two clients.
#include <gtest/gtest.h>

#include "DbTestSupport.h"

using db::DbSnapshot;
using db::DbValue;
using db::MaybeError;
using db::MemoryOperation;

namespace {

// Both clients, a_ and b_, are MemoryDatabase instances on the one shared server_ and queue_, so
// what one writes the other reads after the queue is drained. Read pumps the queue until the
// read's callback has run and fails the test if an error came back.
class MemoryDatabaseTest : public ::testing::Test {
protected:
    DbValue Read(db::Database& client, const std::string& path) {
        bool done = false;
        DbValue out;
        client.ReadOnce(path, [&](const MaybeError& error, const DbSnapshot& snapshot) {
            EXPECT_FALSE(error);
            out = snapshot.value;
            done = true;
        });
        EXPECT_TRUE(PumpUntil(queue_, [&] { return done; }));
        return out;
    }

    MainQueue queue_;
    // server_ and queue_ are declared before a_ and b_, which take them in their initializers.
    // Members are built in declaration order, so moving these declarations below the clients would
    // hand the clients unbuilt objects.
    std::shared_ptr<db::MemoryServer> server_ = std::make_shared<db::MemoryServer>();
    db::MemoryDatabase a_{server_, queue_};
    db::MemoryDatabase b_{server_, queue_};
};

TEST_F(MemoryDatabaseTest, InjectedFailuresReportAnErrorAndChangeNothing) {
    // One failure is armed for each kind of operation. Each is consumed by the next call of its
    // kind, so the Remove stays armed until the later RemoveValue.
    a_.FailNext(MemoryOperation::Set);
    a_.FailNext(MemoryOperation::Read);
    a_.FailNext(MemoryOperation::Transaction);
    a_.FailNext(MemoryOperation::Remove);
    std::vector<std::string> errors;
    a_.SetValue("t/r/x", DbValue::Integer(1), [&](const MaybeError& error) {
        errors.push_back(error ? "set:" + error->message : "set:ok");
    });
    a_.ReadOnce("t/r", [&](const MaybeError& error, const DbSnapshot&) {
        errors.push_back(error ? "read:" + error->message : "read:ok");
    });
    a_.RunTransaction(
        "t/r/y", [](const DbValue&) { return db::TransactionResult::Success(DbValue::Integer(1)); },
        [&](const MaybeError& error, bool committed, const DbSnapshot&) {
            EXPECT_FALSE(committed);
            errors.push_back(error ? "transaction:" + error->message : "transaction:ok");
        });
    // Only three answers are awaited, since no remove has run yet.
    ASSERT_TRUE(PumpUntil(queue_, [&] { return errors.size() == 3; }));
    EXPECT_EQ(errors, (std::vector<std::string>{"set:injected failure", "read:injected failure",
                                                "transaction:injected failure"}));
    // b_ finds nothing at "t/r", so the failed set and the failed transaction left no trace.
    EXPECT_TRUE(Read(b_, "t/r").IsNull());

    // Only the next one fails.
    bool written = false;
    a_.SetValue("t/r/x", DbValue::Integer(2), [&](const MaybeError& error) { written = !error; });
    ASSERT_TRUE(PumpUntil(queue_, [&] { return written; }));
    // This call takes no callback. It meets the Remove failure armed at the top, which is why the
    // 2 is still there afterwards.
    a_.RemoveValue("t/r/x");  // swallowed by the injected failure
    EXPECT_EQ(Read(b_, "t/r/x"), DbValue::Integer(2));
}

TEST_F(MemoryDatabaseTest, LatencyDelaysTheEffectAndTheAnswer) {
    a_.SetLatency(std::chrono::milliseconds(150));
    bool done = false;
    a_.SetValue("t/r/x", DbValue::Integer(1), [&](const MaybeError&) { done = true; });
    // After 20 ms of a 150 ms delay, neither has the answer come nor can b_ see the value, so the
    // delay holds back the write itself as well as its reply.
    PumpFor(queue_, 0.02);
    EXPECT_FALSE(done);
    EXPECT_TRUE(Read(b_, "t/r/x").IsNull());
    ASSERT_TRUE(PumpUntil(queue_, [&] { return done; }));
    EXPECT_EQ(Read(b_, "t/r/x"), DbValue::Integer(1));
}

TEST_F(MemoryDatabaseTest, ADroppedConnectionHoldsWritesAndEventsUntilItReturns) {
    std::vector<std::string> seen;
    a_.ObserveChildAdded("t/r/box",
                         [&](const DbSnapshot& child) { seen.push_back(child.value.AsString()); });
    // While a_ is disconnected, its observer sees nothing and its own write waits. b_'s write
    // reaches the server at once, which is why the box holds one child.
    a_.SetConnected(false);
    b_.SetValue("t/r/box/0", DbValue::String("from b"), nullptr);
    bool done = false;
    a_.SetValue("t/r/box/1", DbValue::String("from a"), [&](const MaybeError&) { done = true; });
    PumpFor(queue_, 0.02);
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(done);
    EXPECT_EQ(Read(b_, "t/r/box").children().size(), 1u);

    // On reconnect, a_'s held write goes through and its observer catches up, delivering b_'s
    // earlier child before a_'s own.
    a_.SetConnected(true);
    ASSERT_TRUE(PumpUntil(queue_, [&] { return done && seen.size() == 2; }));
    EXPECT_EQ(seen, (std::vector<std::string>{"from b", "from a"}));
}

TEST_F(MemoryDatabaseTest, AWriteBetweenReadAndCommitMakesTheTransactionRunAgain) {
    const std::string offer = "Waiting/" + b_.GenerateKey();
    b_.SetValue(offer,
                DbValue::Node({{"channel", DbValue::Integer(0)},
                               {"status", DbValue::Integer(0)},
                               {"room", DbValue::String(b_.GenerateKey())}}),
                nullptr);
    int runs = 0;
    // b claims the offer while a's transaction is between its read and commit.
    a_.SetBeforeCommit([&] { b_.SetValue(offer + "/status", DbValue::Integer(1), nullptr); });
    bool done = false;
    a_.RunTransaction(
        offer + "/status",
        [&](const DbValue& status) {
            ++runs;
            return status.AsInteger() == 0 ? db::TransactionResult::Success(DbValue::Integer(1))
                                           : db::TransactionResult::Abort();
        },
        [&](const MaybeError& error, bool committed, const DbSnapshot& snapshot) {
            EXPECT_FALSE(error);
            EXPECT_FALSE(committed);
            EXPECT_EQ(snapshot.value, DbValue::Integer(1));
            done = true;
        });
    ASSERT_TRUE(PumpUntil(queue_, [&] { return done; }));
    EXPECT_EQ(runs, 2);
}

}  // namespace
