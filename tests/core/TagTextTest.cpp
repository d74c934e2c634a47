/*
 * Checks reading and writing of values held as tags inside a text, first one tag at a time, then
 * for whole objects whose properties are stored by name prefix. Values are escaped on the way in
 * and unescaped on the way out, so a value that looks like markup cannot disturb its neighbours.
 * The object tests write a text, read it into a second object and compare the fields.
 */
#include <gtest/gtest.h>

#include <QMetaObject>
#include <QObject>

#include "core/TagText.h"

namespace TagTextTestFile {

namespace {

TEST(TagTextTest, GetAndExtract)
{
    const struct {
        const char* text;
        Variant get;        // GetXmlTagValue of "a"
        const char* extract;  // ExtractTagText of "a"
    } cases[] = {
        {"<a>1</a>", Variant("1"), "1"},
        {"x<a>one</a><a>two</a>", Variant("one"), "one"},
        {"<b>1</b>", Variant(), ""},                  // absent
        {"<a>open only", Variant(), ""},              // no closing tag
        {"</a><a>v</a>", Variant("v"), ""},           // a closing tag before the opening one
        {"<a></a>", Variant(""), ""},
        {"<a>A&amp;B &lt;c&gt;</a>", Variant("A&B <c>"), "A&amp;B &lt;c&gt;"},  // Get unescapes, Extract is raw
        {"<a>R&D</a>", Variant("R&D"), "R&D"},        // an old plain value
    };
    for (const auto& c : cases) {
        const Variant v = GetXmlTagValue("a", QString::fromUtf8(c.text));
        // The type is compared as well as the text, because it separates a missing tag, an empty
        // Variant, from a tag that holds an empty string. ExtractTagText returns an empty string
        // in both cases.
        EXPECT_EQ(v.type(), c.get.type()) << c.text;
        EXPECT_EQ(VarToStr(v), VarToStr(c.get)) << c.text;
        EXPECT_EQ(ExtractTagText("a", QString::fromUtf8(c.text)), QString::fromUtf8(c.extract)) << c.text;
    }
}

TEST(TagTextTest, SetAppendsOrReplacesTheFirst)
{
    QString text = "<x>1</x>";
    SetXmlTagValue("y", text, Variant(2));
    EXPECT_EQ(text, "<x>1</x><y>2</y>");
    text = "<a>old</a><a>second</a>";
    SetXmlTagValue("a", text, Variant("new"));
    EXPECT_EQ(text, "<a>new</a><a>second</a>");
    // An opening tag without its closing tag leaves the text untouched: nothing is replaced, and
    // no second tag is appended.
    text = "<a>no close";
    SetXmlTagValue("a", text, Variant("v"));
    EXPECT_EQ(text, "<a>no close");
}

// Without escaping, the first value would close its tag early and leave a stray b element behind.
TEST(TagTextTest, HostileValuesRoundTrip)
{
    const char* values[] = {"</a><b>x</b>", "A&B", "&lt;", "<a>", "1 < 2 > 0", "", "中文&amp;"};
    for (const char* raw : values) {
        const QString value = QString::fromUtf8(raw);
        QString text = "<b>keep</b>";
        SetXmlTagValue("a", text, Variant(value));
        // Replacing must find the end of the escaped value; a wrong end would leave remains of the
        // first write in the text.
        SetXmlTagValue("a", text, Variant(value));  // replace the same value again
        EXPECT_EQ(VarToStr(GetXmlTagValue("a", text)), value) << raw;
        EXPECT_EQ(VarToStr(GetXmlTagValue("b", text)), "keep") << raw;
    }
}

// Q_OBJECT in a .cpp file needs the generated .moc included at the end of that file.
class Company : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString __Name MEMBER m_name)
    Q_PROPERTY(QString __Address MEMBER m_address)
    Q_PROPERTY(int __Staff MEMBER m_staff)
    Q_PROPERTY(QString Other MEMBER m_other)

public:
    QString m_name, m_address, m_other;
    int m_staff = 0;
};

// A gadget has no QObject base, so its meta-object is passed along with the pointer. __b is
// declared before __A so that sorted output differs from declaration order.
struct Settings {
    Q_GADGET
    Q_PROPERTY(QString __b MEMBER b)
    Q_PROPERTY(QString __A MEMBER a)

public:
    QString a, b;
};

TEST(TagTextTest, PublishedProperties)
{
    Company c;
    c.m_name = QString::fromUtf8("蓝木 & Co </__Name>");
    c.m_address = "<x>";
    c.m_staff = 12;
    c.m_other = "not stored";
    QString text;
    EXPECT_EQ(PublishedPropsToXml(&c, text, "__"), 0);
    // Tags come in alphabetical order, not as declared, each after a line break. The name contains
    // its own closing tag, which must appear escaped.
    EXPECT_EQ(text, QString::fromUtf8("\r\n<__Address>&lt;x&gt;</__Address>\r\n<__Name>蓝木 &amp; Co &lt;/__Name&gt;</__Name>"
                                      "\r\n<__Staff>12</__Staff>"));

    Company back;
    back.m_other = "kept";
    back.m_address = "kept too";
    EXPECT_EQ(PublishedPropsFromXml(&back, text + "<Other>x</Other>", "__"), 0);
    EXPECT_EQ(back.m_name, c.m_name);
    EXPECT_EQ(back.m_address, "<x>");
    EXPECT_EQ(back.m_staff, 12);
    EXPECT_EQ(back.m_other, "kept");  // outside the prefix

    Company partial;
    partial.m_address = "stays";
    PublishedPropsFromXml(&partial, "<__Name>n</__Name>", "__");
    EXPECT_EQ(partial.m_address, "stays");  // a property without its tag keeps its value

    Settings s{"1", "2"};
    // The text still holds the company's tags here; the call replaces them instead of appending.
    EXPECT_EQ(PublishedPropsToXml(&Settings::staticMetaObject, &s, text, "__"), 0);
    EXPECT_EQ(text, "\r\n<__A>1</__A>\r\n<__b>2</__b>");  // alphabetical without case
    Settings t;
    EXPECT_EQ(PublishedPropsFromXml(&Settings::staticMetaObject, &t, text, "__"), 0);
    EXPECT_EQ(t.a, "1");
    EXPECT_EQ(t.b, "2");
    // Without a meta-object both directions return 1, where success is 0.
    EXPECT_EQ(PublishedPropsToXml(nullptr, nullptr, text, "__"), 1);
    EXPECT_EQ(PublishedPropsFromXml(nullptr, nullptr, text, "__"), 1);
}

}  // namespace

}  // namespace TagTextTestFile

#include "TagTextTest.moc"
