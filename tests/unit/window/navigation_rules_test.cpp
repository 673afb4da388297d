#include "window/navigation_rules.h"

#include <gtest/gtest.h>

using namespace tarvelo;

TEST(NavigationRules, OwnPagesLoadFollowedLinksOpenOutsideTheRestIsRefused)
{
    using enum NavigationTarget;
    using enum NavigationCause;
    using enum NavigationVerdict;
    // The cause decides remote URLs: the same https URL opens externally after a link click but is
    // refused when the window itself is asked to load it.
    struct Case {
        char const* uri;
        NavigationTarget target;
        NavigationCause cause;
        NavigationVerdict verdict;
    } const cases[] = {
        { "app://localhost/index.html", SameWindow, Other, Load },
        { "app://localhost/app/files", SameWindow, LinkClick, Load },
        { "app://localhost", SameWindow, Other, Load },
        { "app://localhost/x", SameWindow, LinkClickWithModifier, Load },
        { "about:srcdoc", SameWindow, Other, Load },
        { "https://example.com/", NewWindow, LinkClick, OpenExternally },
        { "https://example.com/", NewWindow, Other, OpenExternally }, // window.open after a failed opener call
        { "https://example.com/", SameWindow, LinkClickWithModifier, OpenExternally },
        { "http://example.com/", SameWindow, LinkClick, OpenExternally },
        { "mailto:a@example.com", SameWindow, LinkClick, OpenExternally },
        { "tel:+1", NewWindow, LinkClick, OpenExternally },
        { "HTTPS://example.com/", SameWindow, LinkClick, OpenExternally },
        // Never a remote page in the window, whatever asks for it.
        { "https://example.com/", SameWindow, Other, Refuse },
        { "http://127.0.0.1:8080/", SameWindow, Other, Refuse },
        { "app://localhost.evil.example/", SameWindow, Other, Refuse },
        { "app://localhostx/", SameWindow, Other, Refuse },
        { "app://other/index.html", SameWindow, Other, Refuse },
        { "file:///etc/passwd", SameWindow, LinkClick, Refuse },
        { "file:///etc/passwd", NewWindow, LinkClick, Refuse },
        { "ftp://example.com/", SameWindow, LinkClick, Refuse },
        { "data:text/html,hi", SameWindow, Other, Refuse },
        // A script may not blank the window.
        { "about:blank", SameWindow, Other, Refuse },
        { "about:blank", SameWindow, LinkClick, Refuse },
        { "ABOUT:BLANK", SameWindow, Other, Refuse },
        { "about:blank#x", SameWindow, Other, Refuse },
        { "javascript:alert(1)", SameWindow, LinkClick, Refuse },
        { "app://localhost/index.html", NewWindow, LinkClick, Refuse },
    };
    for (auto const& c : cases)
        EXPECT_EQ(decide_navigation(c.uri, c.target, c.cause), c.verdict) << c.uri;

    // Only the exact host localhost under app:, with no port, counts as Local. An explicit ":80",
    // another scheme or an empty string gives Remote.
    EXPECT_EQ(origin_of("app://localhost/index.html"), PageOrigin::Local);
    EXPECT_EQ(origin_of("app://localhost"), PageOrigin::Local);
    EXPECT_EQ(origin_of("app://localhost:80/"), PageOrigin::Remote);
    EXPECT_EQ(origin_of("https://localhost/"), PageOrigin::Remote);
    EXPECT_EQ(origin_of(""), PageOrigin::Remote);
}
