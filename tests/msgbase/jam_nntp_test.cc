// A real peer reads what the JAM store writes: Debian's JamNNTPd gateway
// serves the base and the report comes back over NNTP.
#include <unistd.h>

#include "jam_fixture.h"
#include "support/jam_gateway.h"

namespace {

using jamtest::JamTest;
using testsupport::kJamGateway;
using testsupport::ServedArticle;

// The report as each kind of area gets it: the gateway shows the message
// type that tossers export by (echomail, netmail) or keep (local).
TEST_F(JamTest, NntpGatewayServesTheSavedReport) {
  if (access(kJamGateway, X_OK) != 0) {
    GTEST_SKIP() << kJamGateway << " is missing: install Debian's jamnntpd:i386 (.ci/run does)";
  }
  struct Case {
    msgbase::MailKind kind;
    bool isPrivate;
    std::string attributes;
  };
  const Case cases[] = {
      {msgbase::kLocalMail, false, "Local TypeLocal"},
      {msgbase::kEchoMail, false, "Local TypeEcho"},
      {msgbase::kNetMail, true, "Local Private TypeNet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    // NewBase creates its files under the same names each round, so what the last round left has
    // to go first, the gateway's log included.
    ClearDirectory();
    {
      // The area lives inside this block so that it is destroyed before the gateway reads the
      // base.
      auto area = NewBase();
      area->PutMailKind(c.kind);
      area->BeginNewMessage();
      area->AppendControlLine("\x01MSGID: 1:2/3.4 0a1b2c3d");
      area->AppendControlLine("\x01PID: Brevlin 3.00");
      area->AppendLine("Total calls in today         - 12");
      area->AppendLine("Total BBS calls today        - 3");
      area->AppendLine("--- Via Brevlin v3.00");
      area->PutFromName("Brevlin");
      area->PutToName("Sysop");
      area->PutSubject("Today's Stats");
      area->MarkPrivate(c.isPrivate);
      area->PutDateText("03-14-26");
      area->PutTimeText("15:09:26");
      area->MarkLocal(true);
      area->PutOrigAddr({1, 2, 3, 4});
      ASSERT_EQ(area->SaveMessage(), 0);
    }
    std::string skipped;
    const std::string article = ServedArticle(tree_, BasePath(), skipped);
    // A reason in skipped means the gateway could not serve here. It is looked at before the
    // article, whose emptiness would otherwise count as a failure.
    if (!skipped.empty()) GTEST_SKIP() << skipped;
    ASSERT_FALSE(article.empty()) << "the gateway gave no article; its log: "
                                  << tree_.ReadFile("gateway.log");

    // The line feeds on both sides pin the whole line: a missing Private or one attribute too many
    // fails, where a bare search for Local would pass.
    EXPECT_NE(article.find("\nX-JAM-Attributes: " + c.attributes + "\n"), std::string::npos)
        << article;
    EXPECT_NE(article.find("\nSubject: Today's Stats\n"), std::string::npos) << article;
    EXPECT_NE(article.find("\nX-JAM-MSGID: 1:2/3.4 0a1b2c3d\n"), std::string::npos) << article;
    const std::size_t from = article.find("From: ");
    ASSERT_NE(from, std::string::npos) << article;
    // The name has to be on the From line, whatever else stands there. The search stops at the
    // line's end because Brevlin occurs in the body too.
    EXPECT_NE(article.substr(from, article.find('\n', from) - from).find("Brevlin"),
              std::string::npos)
        << article;
    const std::size_t body = article.find("\n\n");
    ASSERT_NE(body, std::string::npos) << article;
    // The first blank line ends the headers. What follows is compared whole, so a control line
    // that slipped into the body would fail here.
    EXPECT_EQ(article.substr(body + 2),
              "Total calls in today         - 12\n"
              "Total BBS calls today        - 3\n"
              "--- Via Brevlin v3.00\n");
  }
}

}  // namespace
