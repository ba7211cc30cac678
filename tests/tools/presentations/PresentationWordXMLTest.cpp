/*
 * Checks the XML reader that takes one part of a presentation as text and extracts what its mode
 * asks for: the text of a slide, the order of the slides, or the slide relationships. Accepted
 * parts are compared with the exact expected result, often with a check that the results of other
 * modes stay empty. Refused parts must all give the malformed error. The size limits are tested
 * right at their edges, in UTF-8 bytes and not in QString units, and utf8Length, which counts such
 * bytes, has a test of its own.
 */
#include "tools/presentations/PresentationWordXML.h"

#include "tools/presentations/PresentationTestFiles.h"

#include <gtest/gtest.h>

#include <optional>

using namespace pierlane;

namespace {

using Mode = PresentationWordXML::Mode;

// Drops the error and keeps only whether the part was accepted. RefusedParts calls parse directly,
// because it has to see which error came back.
std::optional<PresentationWordXML> parsed(const QString& text, Mode mode)
{
    auto result = PresentationWordXML::parse(text, mode);
    if (auto* reader = std::get_if<PresentationWordXML>(&result))
        return *reader;
    return std::nullopt;
}

QString slide(const QString& body)
{
    return QString::fromUtf8(test::slidePartXml(body.toUtf8()));
}

// The namespace is declared as the default one, so the Relationship elements inside carry no
// prefix, and the reader expects them that way.
QString relationships(const QString& body)
{
    return "<?xml version=\"1.0\"?><Relationships "
           "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        + body + "</Relationships>";
}

// The extra text is pasted into the tag as it is, right after the closing quote of Target, so it
// has to begin with a space, as in " TargetMode=\"External\"".
QString slideRelationship(const QString& id, const QString& target, const QString& extra = {})
{
    return "<Relationship Id=\"" + id
        + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/slide\" Target=\"" + target
        + "\"" + extra + "/>";
}

// Relationship identifiers start at rId2 and slide identifiers at 256, so presentation(200) lists
// rId2 to rId201.
QString presentation(int slides)
{
    QString list;
    for (int i = 0; i < slides; ++i)
        list += QStringLiteral("<p:sldId id=\"%1\" r:id=\"rId%2\"/>").arg(256 + i).arg(i + 2);
    return "<p:presentation xmlns:p=\"p\" xmlns:r=\"r\"><p:sldIdLst>" + list + "</p:sldIdLst></p:presentation>";
}

} // namespace

// The end of a paragraph adds a break unless the text already ends in one. After "A\n" three empty
// paragraphs add nothing, while an empty paragraph at the very start does add a break, since there
// is no text yet. Only character data inside a:t is taken, and the prefix is compared as written,
// whatever namespace it stands for.
TEST(PresentationWordXML, SlideTextByParagraph)
{
    struct Case {
        const char* name;
        QString part;
        QString text;
    };
    const Case cases[] = {
        {"two paragraphs", slide("<a:p><a:r><a:t>Title</a:t></a:r></a:p><a:p><a:r><a:t>Point</a:t></a:r></a:p>"),
         "Title\nPoint\n"},
        {"runs of a paragraph joined without separator",
         slide("<a:p><a:r><a:t>Hel</a:t></a:r><a:r><a:t>lo</a:t></a:r></a:p>"), "Hello\n"},
        {"whitespace kept as it is", slide("<a:p><a:r><a:t>  two  spaces </a:t></a:r></a:p>"), "  two  spaces \n"},
        {"no paragraph element at all", slide("<p:sp/>"), ""},
        {"a first empty paragraph starts with a break", slide("<a:p/><a:p><a:r><a:t>After</a:t></a:r></a:p>"),
         "\nAfter\n"},
        {"empty paragraphs collapse", slide("<a:p><a:r><a:t>A</a:t></a:r></a:p><a:p/><a:p/><a:p/>"), "A\n"},
        {"all paragraphs empty", slide("<a:p/><a:p></a:p>"), "\n"},
        {"text outside a:t is not taken",
         slide("<a:p><a:r><a:rPr lang=\"en\"/>stray<a:t>kept</a:t>tail</a:r></a:p>"), "kept\n"},
        {"predefined entities and character references",
         slide("<a:p><a:r><a:t>a &amp; b &lt;c&gt; &quot;d&quot; &apos;e&apos; &#233;&#x1F600;</a:t></a:r></a:p>"),
         QString::fromUtf8("a & b <c> \"d\" 'e' \u00E9\U0001F600\n")},
        {"CDATA is character data", slide("<a:p><a:r><a:t><![CDATA[<b>&x</b>]]></a:t></a:r></a:p>"), "<b>&x</b>\n"},
        {"tables, groups and fields count in document order",
         slide("<p:grpSp><p:sp><a:p><a:r><a:t>one</a:t></a:r></a:p></p:sp></p:grpSp>"
               "<a:tbl><a:tr><a:tc><a:txBody><a:p><a:fld><a:t>7</a:t></a:fld></a:p></a:txBody></a:tc></a:tr>"
               "</a:tbl>"),
         "one\n7\n"},
        {"names compared with their prefix",
         slide("<a:p><a:r><t>plain</t><x:t>other</x:t><a:t>yes</a:t></a:r></a:p>"), "yes\n"},
        {"another prefix for the same namespace is not taken",
         "<s xmlns:d=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><d:p><d:r><d:t>no</d:t></d:r></d:p></s>",
         ""},
        {"a line break inside a run stays", slide("<a:p><a:r><a:t>a\nb</a:t></a:r></a:p>"), "a\nb\n"},
        {"a declared encoding does not decode the text again",
         QString::fromUtf8("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r><a:p><a:t>caf\u00E9</a:t></a:p></r>"),
         QString::fromUtf8("caf\u00E9\n")},
        {"a paragraph ending in a break adds none",
         slide("<a:p><a:r><a:t>end\n</a:t></a:r></a:p>"), "end\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reader = parsed(c.part, Mode::slide);
        ASSERT_TRUE(reader.has_value());
        EXPECT_EQ(reader->text(), c.text);
        // A result that belongs to another mode stays empty, so a caller cannot pick up
        // identifiers from a slide part.
        EXPECT_TRUE(reader->order().isEmpty());
        EXPECT_TRUE(reader->relationships().isEmpty());
    }
}

TEST(PresentationWordXML, SlideOrder)
{
    struct Case {
        const char* name;
        QString part;
        QStringList order;
    };
    // Matches presentation(200), whose identifiers run from rId2 to rId201.
    QStringList twoHundred;
    for (int i = 2; i <= 201; ++i)
        twoHundred.append("rId" + QString::number(i));
    // The order is that of the elements, not of their numeric id: 257 comes before 256 in the
    // first case and stays there. Entries without r:id are passed over without an error, and the
    // list may be empty; the service decides what a deck without slides means.
    const Case cases[] = {
        {"in document order",
         "<p:presentation><p:sldIdLst><p:sldId id=\"257\" r:id=\"rId9\"/><p:sldId id=\"256\" r:id=\"rId2\"/>"
         "</p:sldIdLst></p:presentation>",
         {"rId9", "rId2"}},
        {"without r:id ignored",
         "<p:presentation><p:sldId id=\"1\"/><p:sldId/><p:sldId r:id=\"rId3\"/></p:presentation>", {"rId3"}},
        {"other elements with r:id ignored",
         "<p:presentation><p:sldMasterId r:id=\"rId1\"/><p:notesMasterId r:id=\"rId7\"/>"
         "<p:sldId r:id=\"rId4\"/></p:presentation>",
         {"rId4"}},
        {"a prefix other than p: is not taken", "<x><q:sldId r:id=\"rId5\"/><p:sldId R:id=\"rId6\"/></x>", {}},
        {"no slides", "<p:presentation/>", {}},
        {"exactly 200", presentation(200), twoHundred},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reader = parsed(c.part, Mode::order);
        ASSERT_TRUE(reader.has_value());
        EXPECT_EQ(reader->order(), c.order);
        EXPECT_TRUE(reader->text().isEmpty());
    }
}

// A relationship is taken only if it has an Id, a Type ending in "/slide" and an internal Target
// that begins with "slides/" and holds no "..", colon or backslash. The path then gets "ppt/" in
// front and is otherwise kept as written, capitals and asterisks included.
TEST(PresentationWordXML, TakenRelationships)
{
    const QString external = " TargetMode=\"External\"";
    struct Case {
        const char* name;
        QString relationship;
        std::optional<QString> path;
    };
    // Every expected path belongs to rId2. Where none is expected the part still parses: an
    // unsuitable relationship is left out of the map and does not fail the part. The short types
    // such as "x/slide" show that only the end of the type counts.
    const Case cases[] = {
        {"a slide", slideRelationship("rId2", "slides/slide1.xml"), "ppt/slides/slide1.xml"},
        {"internal target mode", slideRelationship("rId2", "slides/slide1.xml", " TargetMode=\"Internal\""),
         "ppt/slides/slide1.xml"},
        {"deeper below slides", slideRelationship("rId2", "slides/sub/s.xml"), "ppt/slides/sub/s.xml"},
        {"two dots climbing out", slideRelationship("rId2", "slides/../../etc/passwd"), std::nullopt},
        {"two dots anywhere", slideRelationship("rId2", "slides/a..b.xml"), std::nullopt},
        {"an absolute path", slideRelationship("rId2", "/ppt/slides/slide1.xml"), std::nullopt},
        {"a colon", slideRelationship("rId2", "slides/c:slide1.xml"), std::nullopt},
        {"a backslash", slideRelationship("rId2", "slides\\slide1.xml"), std::nullopt},
        {"external", slideRelationship("rId2", "slides/slide1.xml", external), std::nullopt},
        {"a wildcard is only a name", slideRelationship("rId2", "slides/*.xml"), "ppt/slides/*.xml"},
        {"target case kept", slideRelationship("rId2", "slides/Slide1.XML"), "ppt/slides/Slide1.XML"},
        {"Slides/ in capitals", slideRelationship("rId2", "Slides/slide1.xml"), std::nullopt},
        {"a layout below slides",
         "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
         "slideLayout\" Target=\"slides/slide1.xml\"/>",
         std::nullopt},
        {"a master, notes and a theme are other types",
         "<Relationship Id=\"rId2\" Type=\"x/slideMaster\" Target=\"slides/a.xml\"/>"
         "<Relationship Id=\"rId2\" Type=\"x/notesSlide\" Target=\"slides/b.xml\"/>"
         "<Relationship Id=\"rId2\" Type=\"x/theme\" Target=\"slides/c.xml\"/>",
         std::nullopt},
        {"type case matters", "<Relationship Id=\"rId2\" Type=\"x/Slide\" Target=\"slides/a.xml\"/>", std::nullopt},
        {"missing Type", "<Relationship Id=\"rId2\" Target=\"slides/a.xml\"/>", std::nullopt},
        {"missing Target", "<Relationship Id=\"rId2\" Type=\"x/slide\"/>", std::nullopt},
        {"missing Id", "<Relationship Type=\"x/slide\" Target=\"slides/a.xml\"/>", std::nullopt},
        {"a prefixed element", "<r:Relationship Id=\"rId2\" Type=\"x/slide\" Target=\"slides/a.xml\"/>",
         std::nullopt},
        {"a later one replaces an earlier",
         slideRelationship("rId2", "slides/first.xml") + slideRelationship("rId2", "slides/second.xml"),
         "ppt/slides/second.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reader = parsed(relationships(c.relationship), Mode::relationships);
        ASSERT_TRUE(reader.has_value());
        // The whole map is compared, so a further entry would fail the case as well.
        if (c.path)
            EXPECT_EQ(reader->relationships(), (QHash<QString, QString>{{"rId2", *c.path}}));
        else
            EXPECT_TRUE(reader->relationships().isEmpty());
    }
}

TEST(PresentationWordXML, RefusedParts)
{
    struct Case {
        const char* name;
        QString part;
        Mode mode;
    };
    // Each use of lol2 would expand to ten copies of lol. The document type is enough for a
    // refusal, so nothing is expanded.
    const QString billionLaughs = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">"
                                  "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">]>"
                                  "<a:t>&lol2;</a:t>";
    // Document types and entity declarations are refused in any letter case and wherever they
    // stand, even inside a comment, where XML gives them no meaning. The remaining cases break the
    // rules of XML itself, such as &#1;, a character XML 1.0 does not allow, or pass the limit of
    // 200 slides.
    const Case cases[] = {
        {"entity expansion", billionLaughs, Mode::slide},
        {"a document type in capitals", "<!DOCTYPE p><p/>", Mode::order},
        {"a document type in lower case", "<!doctype p><p/>", Mode::order},
        {"a document type in mixed case", "<!DocType p><p/>", Mode::relationships},
        {"an external entity",
         "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>", Mode::slide},
        {"an entity declaration alone", "<r><!ENTITY x \"y\"></r>", Mode::slide},
        {"an entity declaration in lower case", "<r><!entity x \"y\"></r>", Mode::slide},
        {"a declaration inside a comment", "<r><!-- <!DOCTYPE x> --></r>", Mode::slide},
        {"an undeclared entity", slide("<a:p><a:r><a:t>&nbsp;</a:t></a:r></a:p>"), Mode::slide},
        {"not well formed", slide("<a:p><a:r><a:t>open"), Mode::slide},
        {"mismatched tags", "<a:p><a:t>x</a:p></a:t>", Mode::slide},
        {"two roots", "<p/><p/>", Mode::order},
        {"empty text", "", Mode::relationships},
        {"no element", "just text", Mode::slide},
        {"a forbidden character reference", slide("<a:p><a:r><a:t>&#1;</a:t></a:r></a:p>"), Mode::slide},
        {"201 slide identifiers", presentation(201), Mode::order},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = PresentationWordXML::parse(c.part, c.mode);
        ASSERT_TRUE(std::holds_alternative<PresentationPDFError>(result));
        EXPECT_EQ(std::get<PresentationPDFError>(result), PresentationPDFError::malformed);
    }
}

TEST(PresentationWordXML, SizeLimits)
{
    // The part is counted in UTF-8 bytes: 1,048,576 of them are read, one
    // more is refused; a two-byte character counts twice.
    const QString open = "<r>";
    const QString close = "</r>";
    struct PartCase {
        const char* name;
        qsizetype fill;
        QChar character;
        bool accepted;
    };
    // The tags "<r>" and "</r>" take 7 of the bytes. The two-byte case fits (1,048,576 - 7) / 2 =
    // 524,284 characters, rounded down, which makes 1,048,568 + 7 = 1,048,575 bytes; one more
    // character makes 1,048,577 and is refused.
    const PartCase parts[] = {
        {"exactly the limit", 1'048'576 - 7, u'x', true},
        {"one byte over", 1'048'576 - 6, u'x', false},
        {"two-byte characters at the limit", (1'048'576 - 7) / 2, QChar(0x00E9), true},
        {"two-byte characters over", (1'048'576 - 7) / 2 + 1, QChar(0x00E9), false},
    };
    for (const PartCase& c : parts) {
        SCOPED_TRACE(c.name);
        const QString part = open + QString(c.fill, c.character) + close;
        // Order mode collects no text, so the lower limit for slide text plays no part here.
        EXPECT_EQ(parsed(part, Mode::order).has_value(), c.accepted);
    }

    // A slide's text is counted in UTF-8 bytes too, up to 262,144.
    struct TextCase {
        const char* name;
        QString runs;
        bool accepted;
    };
    const QString half(131'072, u'a');
    // The runs stand outside any a:p, so no paragraph break is added to the count. The limit
    // applies to the sum of all runs: 131,072 twice is exactly 262,144. With three-byte characters
    // 87,381 make 262,143 bytes and pass, and 87,382 make 262,146 and do not. All these parts are
    // well below 1 MiB, so only the text limit can refuse them.
    const TextCase texts[] = {
        {"exactly 262,144 bytes in one run", "<a:t>" + QString(262'144, u'a') + "</a:t>", true},
        {"one byte more", "<a:t>" + QString(262'145, u'a') + "</a:t>", false},
        {"two runs reaching the limit", "<a:t>" + half + "</a:t><a:t>" + half + "</a:t>", true},
        {"two runs passing it", "<a:t>" + half + "</a:t><a:t>" + half + "b</a:t>", false},
        {"three-byte characters over", "<a:t>" + QString(87'382, QChar(0x20AC)) + "</a:t>", false},
        {"three-byte characters under", "<a:t>" + QString(87'381, QChar(0x20AC)) + "</a:t>", true},
        {"text outside runs does not count", "<x>" + QString(300'000, u'a') + "</x><a:t>k</a:t>", true},
    };
    for (const TextCase& c : texts) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parsed("<r>" + c.runs + "</r>", Mode::slide).has_value(), c.accepted);
    }
}

// A reader that called itself for each level would need 100,000 nested calls in the last case and
// could exhaust the stack. That part is about 700,000 bytes long, 7 for each level, so it stays
// within the size limit.
TEST(PresentationWordXML, DeepNestingIsReadWithoutRecursion)
{
    struct Case {
        const char* name;
        int depth;
    };
    const Case cases[] = {{"shallow", 3}, {"a thousand", 1'000}, {"a hundred thousand", 100'000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString part;
        for (int i = 0; i < c.depth; ++i)
            part += "<g>";
        part += "<a:p><a:t>deep</a:t></a:p>";
        for (int i = 0; i < c.depth; ++i)
            part += "</g>";
        const auto reader = parsed(part, Mode::slide);
        ASSERT_TRUE(reader.has_value());
        EXPECT_EQ(reader->text(), "deep\n");
    }
}

// The length is that of the UTF-8 form, worked out from UTF-16 units. A surrogate pair is two
// units but 4 bytes. A surrogate without its partner counts 3, the length of the replacement
// character U+FFFD, so a lone one followed by "a" gives 3 + 1 = 4.
TEST(PresentationWordXML, Utf8Length)
{
    struct Case {
        const char* name;
        QString text;
        qint64 length;
    };
    const Case cases[] = {
        {"empty", "", 0},
        {"ASCII", "abc", 3},
        {"two-byte", QString::fromUtf8("\u00E9"), 2},
        {"three-byte", QString::fromUtf8("\u20AC"), 3},
        {"a surrogate pair", QString::fromUtf8("\U0001F600"), 4},
        {"a lone high surrogate", QString(QChar(0xD800)), 3},
        {"a lone low surrogate then ASCII", QString(QChar(0xDC00)) + "a", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf8Length(c.text), c.length);
    }
}
