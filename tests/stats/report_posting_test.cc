// The daily report as it lands in a message base: byte for byte in a *.MSG
// area, read back from JAM and Squish bases, and never half-saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bbs_fixture.h"
#include "msgbase/message_area.h"
#include "msgbase/msgid_serial.h"
#include "stats/daily_report.h"
#include "stats/report_message.h"
#include "support/area_lock_holder.h"
#include "support/fault_env.h"
#include "support/le_bytes.h"

namespace stats {
namespace {

namespace fs = std::filesystem;
using testsupport::FaultInjectingEnv;
using testsupport::Op;

std::string N(int count, char ch) { return std::string(static_cast<std::size_t>(count), ch); }

std::string Word(std::uint16_t value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

// A NUL-terminated name field of `size` bytes.
std::string Field(std::string_view text, std::size_t size) {
  std::string field(text);
  field.resize(size, '\0');
  return field;
}

// The body and the closing lines each end in a CR; `closing` differs by kind.
std::string BodyLines() {
  return "    \xC4\xC4\xCD\xCD[ Daily Report Created By Brevlin 3.00 ]\xCD\xCD\xC4\xC4\r"
         " \r"
         " \r"
         " Report For Date              - Sunday December 20, 2026\r"
         " Total calls in today         - 11" +
         N(25, ' ') +
         "\r"
         " Total calls out today        - 22" +
         N(25, ' ') +
         "\r"
         " Total BBS calls today        - 33" +
         N(25, ' ') +
         "\r"
         " Total files received today   - 44" +
         N(25, ' ') +
         "\r"
         " Total files sent today       - 55" +
         N(25, ' ') +
         "\r"
         " Total files requested        - 66" +
         N(25, ' ') +
         "\r"
         " Total K-bytes received today - 0" +
         N(26, ' ') +
         "  \r"
         " Total K-bytes sent today     - 2" +
         N(26, ' ') + " \r";
}

// A BBS on drive C: with the report going to C:\MAIL\STATS, an area that
// exists and is empty.
class ReportPosting : public BbsFixture {
 protected:
  ReportPosting() {
    tree_.MakeDir("mail/stats");
    state_.Config = GeneratorDefaults();
    state_.Config.MsgFormat = MessageFormat::kMsgDir;
    state_.Config.MsgBasePath = "C:\\MAIL\\STATS";
    state_.DailyTotals.PreviousDay = DayStats{11, 22, 33, 44, 55, 66, 1023, 2048};
  }

  std::string Post() {
    StatusScreen plain(StatusScreen::Output::kPlainLines, false);
    ReportHeader header = InitReportHeader();
    ::testing::internal::CaptureStdout();
    PostDailyReport(header, state_, "Sunday December 20, 2026", plain, [](const std::string&) {});
    return ::testing::internal::GetCapturedStdout();
  }

  std::vector<std::string> AreaFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(tree_ / "mail/stats")) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  RunState state_;
};

TEST_F(ReportPosting, EachKindOfReportInAnEmptyMsgAreaByteForByte) {
  struct Case {
    const char* name;
    std::uint8_t kind;
    core::FidoAddress orig, dest;
    const char* msgIdAddress;
    std::string kludges;  // between MSGID and PID
    std::string closing;
  };
  const std::string plainClosing = " \r \r... Brevlin\r--- Via Brevlin v3.00\r";
  const std::vector<Case> cases = {
      {"local", 1, {1, 2, 3, 4}, {0, 0, 0, 0}, "1:2/3.4", "", plainClosing},
      {"netmail",
       2,
       {2, 280, 5, 4},
       {2, 280, 5, 4},
       "2:280/5.4",
       "\x01INTL 2:280/5 2:280/5\r\001FMPT 4\r\x01TOPT 4\r\001FLAGS DIR\r",
       plainClosing},
      {"echomail",
       3,
       {1, 2, 3, 0},
       {0, 0, 0, 0},
       "1:2/3.0",
       "",
       " \r\r\n\r... Brevlin\r--- Via Brevlin v3.00\r * Origin: Ostrevel BBS (1:2/3)\r"},
  };
  for (const Case& c : cases) {
    fs::remove_all(tree_ / "mail/stats");
    tree_.MakeDir("mail/stats");
    ForgetSerials();
    state_.Config.MsgBaseKind = MessageBaseKind{c.kind};
    state_.Config.Address = c.orig;
    EXPECT_EQ(Post(), "Using A *.MSG Message Base\nMessage Saved\n") << c.name;
    ASSERT_EQ(AreaFiles(), std::vector<std::string>{"2.msg"}) << c.name;

    std::string expected = Field("Brevlin", 36) + Field("Sysop", 36) + Field("Today's Stats", 72) +
                           "21 Dec 26  14:05:06" + '\0';
    expected += Word(0);                                  // 164 times read
    expected += Word(c.dest.Node) + Word(c.orig.Node);    // 166, 168
    expected += Word(0);                                  // 170 cost
    expected += Word(c.orig.Net) + Word(c.dest.Net);      // 172, 174
    expected += Word(c.dest.Zone) + Word(c.orig.Zone);    // 176, 178
    expected += Word(c.dest.Point) + Word(c.orig.Point);  // 180, 182
    expected += Word(0) + Word(0x0100) + Word(0);         // 184 reply, 186 attributes, 188
    ASSERT_EQ(expected.size(), 190u);
    expected += "\x01MSGID: " + std::string(c.msgIdAddress) + " 5d9570a3\r";
    expected += c.kludges;
    expected += "\x01PID: Brevlin 3.00\r";
    expected += BodyLines();
    expected += c.closing;
    expected += '\0';
    EXPECT_EQ(tree_.ReadFile("mail/stats/2.msg"), expected) << c.name;
  }
}

// Every write, rename and temporary file of the posting (the store's and the
// MSGID serial's) made to fail in turn: the report is not saved, nothing is
// left in the area, and the remembered day stays for the next run.
TEST_F(ReportPosting, ASaveThatFailsLeavesNoFileAndKeepsTheDayForTheNextRun) {
  // A whole run calls in this order: the check that the day can be recorded,
  // the MSGID serial, the record of the report about to be saved (made as
  // brevlin.dat is written), the save, and brevlin.dat. The faults go to the
  // serial's calls and the save's, each at its place in the run.
  std::array<int, 3> callsOfCleanPost{}, callsOfSerial{}, callsOfCheck{}, callsOfRecording{};
  const std::array<Op, 3> ops = {Op::Write, Op::Rename, Op::CreateTemp};
  ASSERT_EQ(Post(), "Using A *.MSG Message Base\nMessage Saved\n");  // the MSGID serial file made
  const auto count = [&](std::array<int, 3>& calls, const std::function<void()>& body) {
    FaultInjectingEnv counting(clock_);
    {
      platform::ScopedEnv counted(counting);
      body();
    }
    for (std::size_t i = 0; i < ops.size(); ++i) calls[i] = counting.Calls(ops[i]);
  };
  const auto freshArea = [&] {
    fs::remove_all(tree_ / "mail/stats");
    tree_.MakeDir("mail/stats");
    tree_.WriteFile("brevlin.dat", "Sunday December 20, 2026\r\n");
  };
  freshArea();
  count(callsOfCleanPost,
        [&] { ASSERT_EQ(Post(), "Using A *.MSG Message Base\nMessage Saved\n"); });
  ASSERT_GT(callsOfCleanPost[0], 0);
  count(callsOfSerial, [] { ASSERT_TRUE(msgbase::TakeMsgIdSerial(1).serial); });
  count(callsOfRecording, [] { WriteStoredDate("Monday December 21, 2026"); });
  freshArea();
  count(callsOfCheck, [&] {
    StatusScreen plain(StatusScreen::Output::kPlainLines, false);
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(RunDailyReport(state_, plain));
    ::testing::internal::GetCapturedStdout();
  });
  for (std::size_t i = 0; i < ops.size(); ++i) {
    callsOfCheck[i] -= callsOfCleanPost[i] + 2 * callsOfRecording[i];
  }
  const auto placeInRun = [&](std::size_t i, int n) {
    return n <= callsOfSerial[i] ? callsOfCheck[i] + n : callsOfCheck[i] + callsOfRecording[i] + n;
  };

  for (std::size_t i = 0; i < ops.size(); ++i) {
    for (int n = 1; n <= callsOfCleanPost[i]; ++n) {
      fs::remove_all(tree_ / "mail/stats");
      tree_.MakeDir("mail/stats");
      tree_.WriteFile("brevlin.dat", "Sunday December 20, 2026\r\n");
      FaultInjectingEnv faulty(clock_);
      faulty.FailNth(ops[i], placeInRun(i, n), platform::dos::kDiskWrite);
      std::string shown, err;
      {
        platform::ScopedEnv scoped(faulty);
        StatusScreen plain(StatusScreen::Output::kPlainLines, false);
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(RunDailyReport(state_, plain));
        err = ::testing::internal::GetCapturedStderr();
        shown = ::testing::internal::GetCapturedStdout();
      }
      const std::string which = "op " + std::to_string(i) + " call " + std::to_string(n);
      EXPECT_EQ(faulty.FaultsInjected(), 1) << which;
      EXPECT_NE(shown.find("Error saving message\n"), std::string::npos) << which << shown;
      EXPECT_TRUE(err.starts_with("brevlin: daily report not posted: FC:\\MAIL\\STATS: "))
          << which << err;
      EXPECT_TRUE(err.ends_with("; the next run tries again\n")) << which << err;
      EXPECT_EQ(AreaFiles(), std::vector<std::string>{}) << which;
      EXPECT_EQ(tree_.ReadFile("brevlin.dat"), "Sunday December 20, 2026\r\n") << which;
    }
  }
}

// The same report in the two other formats, for each kind of area, read back
// through the area: the header, the body and (echomail only) the origin line.
TEST_F(ReportPosting, JamAndSquishBasesGetTheReportToo) {
  struct Store {
    std::uint8_t format;
    const char* id;
    const char* status;
  };
  const core::FidoAddress own = {1, 2, 3, 0};
  for (const Store& store : {Store{2, "JC:\\MAIL\\STATS", "Using A JAM Message Base\n"},
                             Store{3, "SC:\\MAIL\\STATS", "Using A SQUISH Message Base\n"}}) {
    for (const std::uint8_t kind : {1, 2, 3}) {
      const std::string which = std::string(store.id) + " kind " + std::to_string(kind);
      fs::remove_all(tree_ / "mail");  // the base's files are mail/stats.*
      tree_.MakeDir("mail");
      {
        std::unique_ptr<msgbase::MessageArea> area;
        ASSERT_TRUE(msgbase::CreateAreaObject(area, store.id)) << which;
        ASSERT_EQ(area->CreateArea(100, 0), 0) << which;
        msgbase::DestroyAreaObject(area);
      }
      state_.Config.MsgFormat = MessageFormat{store.format};
      state_.Config.MsgBaseKind = MessageBaseKind{kind};
      state_.Config.MsgPrivate = kind == 2 ? 1 : 0;  // a private netmail
      state_.Config.Address = own;
      EXPECT_EQ(Post(), std::string(store.status) + "Message Saved\n") << which;

      std::unique_ptr<msgbase::MessageArea> area;
      ASSERT_TRUE(msgbase::OpenAreaById(area, store.id)) << which;
      area->FindFrom(1);
      ASSERT_TRUE(area->FindOk()) << which;
      area->ReadHeader();
      area->RewindText();
      EXPECT_EQ(area->FromName(), "Brevlin") << which;
      EXPECT_EQ(area->ToName(), "Sysop") << which;
      EXPECT_EQ(area->Subject(), "Today's Stats") << which;
      EXPECT_EQ(area->DateText(), "12-21-26") << which;
      EXPECT_EQ(area->TimeText().substr(0, 5), "14:05") << which;  // Squish adds seconds
      EXPECT_TRUE(area->HasLocal()) << which;
      EXPECT_EQ(area->HasPrivate(), kind == 2) << which;
      core::FidoAddress orig, dest;
      area->OrigAddr(orig);
      area->DestAddr(dest);
      EXPECT_EQ(orig, own) << which;
      EXPECT_EQ(dest, kind == 2 ? own : core::FidoAddress{}) << which;
      std::vector<std::string> lines;
      while (!area->AtTextEnd()) lines.push_back(area->NextTextLine(79));
      auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
      };
      EXPECT_TRUE(has(" Report For Date              - Sunday December 20, 2026")) << which;
      EXPECT_TRUE(has("--- Via Brevlin v3.00")) << which;
      EXPECT_EQ(has(" * Origin: Ostrevel BBS (1:2/3)"), kind == 3) << which;
      msgbase::CloseAreaById(area);
      if (store.format == 2) {
        // Tossers export only what is typed echomail or netmail: Local and
        // the type, Private for the private netmail.
        const std::uint32_t types[] = {0, 0x00800000, 0x02000004, 0x01000000};
        const std::string attribute = tree_.ReadFile("mail/stats.jhr").substr(1024 + 52, 4);
        EXPECT_EQ(attribute, testsupport::LE32(types[kind] | 0x00000001)) << which;
      }
    }
  }
}

// Another program (a packer, a DOS reader) holding the base's lock longer
// than the store waits for it: the run ends without the report, keeps the
// remembered day and says so; once the lock is let go the next run posts it.
TEST_F(ReportPosting, ABaseLockedByAnotherProgramIsPostedIntoByTheNextRun) {
  struct Store {
    std::uint8_t format;
    const char* id;
  };
  testsupport::ScopedRetries quick({3, 1});
  for (const Store& store : {Store{2, "JC:\\MAIL\\STATS"}, Store{3, "SC:\\MAIL\\STATS"}}) {
    fs::remove_all(tree_ / "mail");
    tree_.MakeDir("mail");
    {
      std::unique_ptr<msgbase::MessageArea> area;
      ASSERT_TRUE(msgbase::CreateAreaObject(area, store.id)) << store.id;
      ASSERT_EQ(area->CreateArea(100, 0), 0) << store.id;
      msgbase::DestroyAreaObject(area);
    }
    state_.Config.MsgFormat = MessageFormat{store.format};
    tree_.WriteFile("brevlin.dat", "Sunday December 20, 2026\r\n");
    const auto run = [&](std::string& err) {
      StatusScreen plain(StatusScreen::Output::kPlainLines, false);
      ::testing::internal::CaptureStdout();
      ::testing::internal::CaptureStderr();
      const bool done = RunDailyReport(state_, plain);
      err = ::testing::internal::GetCapturedStderr();
      return ::testing::internal::GetCapturedStdout().ends_with(done ? "Message Saved\n"
                                                                     : "Error saving message\n") &&
             done;
    };
    std::string err;
    {
      testsupport::AreaLockHolder holder(store.id);
      ASSERT_TRUE(holder.Locked()) << store.id;
      EXPECT_FALSE(run(err)) << store.id;
    }
    EXPECT_TRUE(
        err.starts_with("brevlin: daily report not posted: " + std::string(store.id) + ": error "))
        << err;
    EXPECT_TRUE(err.ends_with(" saving the message; the next run tries again\n")) << err;
    EXPECT_EQ(tree_.ReadFile("brevlin.dat"), "Sunday December 20, 2026\r\n") << store.id;

    EXPECT_TRUE(run(err)) << store.id << err;
    EXPECT_EQ(err, "");
    EXPECT_EQ(tree_.ReadFile("brevlin.dat"), kTestDayText + "\r\n") << store.id;
    std::unique_ptr<msgbase::MessageArea> area;
    ASSERT_TRUE(msgbase::OpenAreaById(area, store.id));
    EXPECT_EQ(area->MessageCount(), 1) << store.id;
    msgbase::CloseAreaById(area);
  }
}

// A base left damaged by another program (end_frame pointing back into the
// data) still gets the report, at the end of the data file, and the sysop
// hears what the store repaired; the day counts as done.
TEST_F(ReportPosting, ARepairedBaseGetsTheReportAndTheRepairIsTold) {
  fs::remove_all(tree_ / "mail");
  tree_.MakeDir("mail");
  const char* id = "SC:\\MAIL\\STATS";
  {
    std::unique_ptr<msgbase::MessageArea> area;
    ASSERT_TRUE(msgbase::CreateAreaObject(area, id));
    ASSERT_EQ(area->CreateArea(100, 0), 0);
    msgbase::DestroyAreaObject(area);
  }
  state_.Config.MsgFormat = MessageFormat::kSquish;
  tree_.WriteFile("brevlin.dat", "Sunday December 20, 2026\r\n");
  StatusScreen plain(StatusScreen::Output::kPlainLines, false);
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(RunDailyReport(state_, plain));
  const std::string first = ::testing::internal::GetCapturedStdout();
  const std::string firstText = tree_.ReadFile("mail/stats.sqd");
  // end_frame back at the first frame, as a writer killed half-way leaves it
  std::string damaged = firstText;
  damaged.replace(120, 4, damaged.substr(104, 4));
  tree_.WriteFile("mail/stats.sqd", damaged);

  tree_.WriteFile("brevlin.dat", "Sunday December 20, 2026\r\n");
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(RunDailyReport(state_, plain));
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(::testing::internal::GetCapturedStdout().ends_with("Message Saved\n"));
  EXPECT_EQ(err,
            "brevlin: warning: SC:\\MAIL\\STATS: the report was saved, but error 1005 (the base "
            "header's end of data lay inside the data; the message was added at the end of the "
            "data file)\n");
  EXPECT_EQ(tree_.ReadFile("brevlin.dat"), kTestDayText + "\r\n");
  // The first report is still there, whole (its frame header now links on
  // to the second), and the second came after it.
  const std::size_t firstMessage = 256 + 28;
  const std::string after = tree_.ReadFile("mail/stats.sqd");
  EXPECT_EQ(after.substr(firstMessage, firstText.size() - firstMessage),
            firstText.substr(firstMessage));
  std::unique_ptr<msgbase::MessageArea> area;
  ASSERT_TRUE(msgbase::OpenAreaById(area, id));
  EXPECT_EQ(area->MessageCount(), 2);
  msgbase::CloseAreaById(area);
}

}  // namespace
}  // namespace stats
