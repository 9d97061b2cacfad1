// The lab catalogue as a vet consults it before an order: the whole catalogue listed with its
// column titles, a test searched by name, its details opened and closed again, a search that finds
// nothing said so, and the whole catalogue back once the search is cleared.
#include "tests/pelvora/journeys/journey.h"

namespace movra::journey {
namespace {

class TestGuideJourney : public Journey
{
protected:
    // The catalogue's entries on screen, looked up anew (the list rebuilds them on every search).
    QList<QWidget*> entries()
    {
        QList<QWidget*> found;
        QWidget* list = shown("testGuideList");
        for (QWidget* entry :
             list ? list->findChildren<QWidget*>(QStringLiteral("testGuideTile")) : QList<QWidget*>{}) {
            if (showing(entry)) {
                found.append(entry);
            }
        }
        return found;
    }

    QWidget* entryNamed(const QString& name)
    {
        for (QWidget* entry : entries()) {
            if (QWidget* title = shown("testGuideName", entry); title != nullptr && textOf(title) == name) {
                return entry;
            }
        }
        return nullptr;
    }

    bool listsExactly(const QStringList& names)
    {
        const QList<QWidget*> shownEntries = entries();
        if (shownEntries.size() != names.size()) {
            return false;
        }
        for (const QString& name : names) {
            if (entryNamed(name) == nullptr) {
                return false;
            }
        }
        return true;
    }

    bool showsAny(const QStringList& candidates, QWidget* root)
    {
        for (const QString& candidate : candidates) {
            if (showsText(candidate, root)) {
                return true;
            }
        }
        return false;
    }

    void search(const QString& text)
    {
        QWidget* topBar = nullptr;
        ASSERT_TRUE(waitFor([&] { return (topBar = shown("testGuideTopBar")) != nullptr && editorIn(topBar); },
                            "the catalogue's search field"));
        typeInto(editorIn(topBar), text, "the catalogue's search field");
    }
};

TEST_F(TestGuideJourney, SearchesTheCatalogueOpensATestsDetailsAndFindsTheWholeCatalogueAgain)
{
    begin("test-guide");
    signInToFirstPractice();
    ASSERT_FALSE(HasFatalFailure());

    const QString haematology = QStringLiteral("Hämatologie, großes Blutbild");
    const QString thyroid = QStringLiteral("Schilddrüsenprofil T4");
    const QString equine = QStringLiteral("Fitnessprofil Pferd");

    navigate("navigationTestGuide", "testGuidePage");
    ASSERT_TRUE(waitFor([&] { return listsExactly({haematology, thyroid, equine}); }, "the whole catalogue"));
    // The column titles over the entries, each in full; a window narrower than a large display
    // has no columns to title.
    if (window().width() >= 1280) {
        QWidget* header = shown("testGuideHeaderRow");
        ASSERT_NE(header, nullptr);
        EXPECT_TRUE(showsAny(texts(&L10nInternal::test_guide_header_large_title_sample_material), header));
        EXPECT_TRUE(showsAny(texts(&L10nInternal::test_guide_header_large_title_list_price), header));
    } else {
        EXPECT_EQ(shown("testGuideHeaderRow"), nullptr);
    }
    // An entry's line shows what a vet compares: the sample and the prices (numbers are written
    // the same way in every language).
    // (A narrower window's entry line shows its name alone.)
    if (window().width() >= 1280) {
        QWidget* entry = entryNamed(haematology);
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(showsText(QStringLiteral("1 ml EDTA-Blut"), entry));
        EXPECT_TRUE(showsText(QStringLiteral("18.50"), entry));
        EXPECT_TRUE(showsText(QStringLiteral("24.90"), entry));
    }
    shot("catalogue");

    // A test found by its name.
    search(QStringLiteral("Schilddr")); // typed in ASCII: QTest types no umlauts
    ASSERT_TRUE(waitFor([&] { return listsExactly({thyroid}); }, "only the thyroid profile"));
    shot("searched");

    // Its details open under its line and close again.
    clickText(
        thyroid, [&] { return entryNamed(thyroid); }, "the thyroid profile");
    ASSERT_TRUE(waitFor(
        [&] {
            QWidget* entry = entryNamed(thyroid);
            QWidget* content = entry ? shown("testGuideContent", entry) : nullptr;
            return content != nullptr && showsText(QStringLiteral("CLIA"), content) &&
                   showsText(QStringLiteral("Hund, Katze"), content);
        },
        "the thyroid profile's details"));
    shot("details-open");
    clickText(
        thyroid, [&] { return entryNamed(thyroid); }, "the thyroid profile");
    ASSERT_TRUE(waitFor(
        [&] {
            QWidget* entry = entryNamed(thyroid);
            return entry != nullptr && shown("testGuideContent", entry) == nullptr;
        },
        "the thyroid profile's details closed"));
    shot("details-closed");

    // A search that finds nothing says so.
    search(QStringLiteral("Zzyzx"));
    ASSERT_TRUE(waitFor([&] { return shown("testGuideNoSearchResultsView") != nullptr && entries().isEmpty(); },
                        "no search results"));
    EXPECT_TRUE(showsAny(texts(&L10nInternal::search_no_results_title), shown("testGuideNoSearchResultsView")));
    shot("nothing-found");

    // The cleared search brings the whole catalogue back.
    {
        QLineEdit* field = editorIn(shown("testGuideTopBar"));
        ASSERT_NE(field, nullptr);
        click(field, "the catalogue's search field");
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
    }
    ASSERT_TRUE(waitFor([&] { return listsExactly({haematology, thyroid, equine}); }, "the whole catalogue again"));
    EXPECT_EQ(shown("testGuideNoSearchResultsView"), nullptr);
    finish();
}

} // namespace
} // namespace movra::journey
