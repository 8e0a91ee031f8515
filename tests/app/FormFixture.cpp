/*
 * Sets up the fixture's in-process server with canned replies before each test and drives the
 * window's life cycle. SetUp points the window's global addresses at that server. The category
 * handler answers the root or a child level according to parent_cid. The items handler builds
 * pages from rowsPerPage and total as they are when each request arrives, so a test may change
 * them after SetUp.
 */
#include "FormFixture.h"

#include <QTabBar>

#include "PictureButton.h"

#include "DemoReplies.h"
#include "codepage.h"
#include "data.h"

void TFormTest::SetUp()
{
    base = server.BaseUrl();
    BaseUrl = base;
    FallbackUrl = "http://127.0.0.1:" + std::to_string(UnusedPort()) + "/";
    TCannedReply soft;
    soft.body = demo::SoftInfo("活动专区");
    soft.contentType = "text/plain; charset=utf-8";
    server.Set(kSoft, soft);
    server.SetHandler(kCats, [](const TRecordedRequest& r) {
        TCannedReply reply;
        const std::string parent = r.params.count("parent_cid") ? r.params.at("parent_cid") : "";
        // A missing parent_cid gives "", and atoi("") is 0, so such a request gets child level 0
        // rather than the root.
        reply.body = parent == "0" ? demo::RootCategories() : demo::ChildCategories(std::atoi(parent.c_str()), 8);
        return reply;
    });
    server.SetHandler(kItems, [this](const TRecordedRequest& r) {
        TCannedReply reply;
        const int page = r.params.count("page_no") ? std::atoi(r.params.at("page_no").c_str()) : 1;
        reply.body = demo::Items(base, page, rowsPerPage, total);
        return reply;
    });
    TCannedReply page;
    page.body = demo::Page("count");
    page.contentType = "text/html";
    server.Set("/taobao/III/count.html", page);
}

void TFormTest::TearDown()
{
    form.reset();
    server.Stop();
}

std::chrono::steady_clock::duration TFormTest::CloseForm()
{
    const auto started = std::chrono::steady_clock::now();
    // Resetting destroys the window, so the measured time covers its whole teardown.
    form.reset();
    return std::chrono::steady_clock::now() - started;
}

void TFormTest::StartForm(bool waitForFirstTab)
{
    form = std::make_unique<TForm1>();
    form->MyUpdate1.publicKey = updateSigner.PublicKeyLine();
    form->MyUpdate1.runningAsRoot = false; // the suite may run as root
    // localOnly, the store path and `prepare` are applied before FormCreate, so the start-up
    // already uses them.
    localOnly.Install(form->Profile());
    form->UserStorePath = userStorePath;
    if (prepare)
        prepare(*form);
    form->FormCreate();
    form->show();
    if (waitForFirstTab) {
        ASSERT_TRUE(WaitUntil([this] { return form->bsSkinTabControl1->count() == 1 && !form->SearchRunning(); }));
    }
}

bool TFormTest::WaitIdle(int ms)
{
    return WaitUntil([this] { return !form->SearchRunning(); }, ms);
}

void TFormTest::Search()
{
    form->bsSkinLinkImage1->click();
    ASSERT_TRUE(WaitIdle());
}

TRecordedRequest TFormTest::LastRequest(const std::string& path) const
{
    const auto all = server.Requests();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (it->path == path)
            return *it;
    return {};
}

QString TFormTest::Title(int row) const
{
    const TAB* tab = form->SelectedTab();
    if (!tab)
        return {};
    return QString::fromStdString(AnsiToUtf8(tab->items[static_cast<std::size_t>(row)].title));
}
