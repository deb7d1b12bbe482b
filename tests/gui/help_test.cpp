// The manual as built: each language's collection opens every topic the program asks for, in
// its own language, its links open in the window, its search finds the pages of a word, and its
// index lists keywords; the shipped collection is never written.
#include <QCryptographicHash>
#include <QDialog>
#include <QFile>
#include <QHelpEngine>
#include <QHelpIndexModel>
#include <QHelpSearchEngine>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include "flows/help.h"
#include "ui/help_window.h"

using namespace vexilo;

namespace {

struct Manual {
  const char* file;
  core::Language language;
  const char* searchTab;  // the search tab's caption
  const char* onePageWord;
};
const Manual kManuals[] = {{"vexiloe.qhc", core::Language::English, "Help Search", "Demultiplication"},
                           {"vexilof.qhc", core::Language::French, "Recherche dans l'aide", "Démultiplication"}};

QByteArray digest(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

// Clicks the link to `href` on the page shown, as the mouse does.
void clickLink(QTextBrowser& browser, const QString& href) {
  for (QTextBlock block = browser.document()->begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().anchorHref() == href) {
        QTextCursor at(browser.document());
        at.setPosition(it.fragment().position() + 1);
        browser.setTextCursor(at);
        browser.ensureCursorVisible();
        return QTest::mouseClick(browser.viewport(), Qt::LeftButton, {}, browser.cursorRect(at).center());
      }
  ADD_FAILURE() << "no link to " << href.toStdString();
}

TEST(Manual, EveryTopicOpensInItsLanguageItsSearchFindsTheWordsPagesAndItsIndexListsKeywords) {
  QString firstPages[2];
  for (const Manual& l : kManuals) {
    SCOPED_TRACE(l.file);
    const QString collection = QStringLiteral(VEXILO_HELP_DIR "/") + l.file;
    const std::string path = collection.toStdString();
    const QByteArray before = digest(collection);
    ASSERT_FALSE(before.isEmpty()) << "the build makes the collection";
    ui::QtHelpViewer viewer([&l] { return l.language; });
    // Help Topics and F1, the information and question boxes' help buttons, the About box's.
    const std::pair<int, const char*> topics[] = {
        {998, "index.html"}, {1001, "messages.html#information"}, {1003, "messages.html#question"}, {1006, "about.html"}};
    for (const auto& [context, page] : topics) {
      viewer.showContext(path, core::helpContext(context, l.language));
      ASSERT_NE(viewer.window(), nullptr);
      QTextBrowser& browser = viewer.window()->browser();
      const QUrl shown = browser.source();
      EXPECT_EQ(shown.fileName() + (shown.hasFragment() ? "#" + shown.fragment() : QString()), page) << context;
      EXPECT_TRUE(!shown.hasFragment() ||
                  viewer.window()->engine().fileData(shown).contains("id=\"" + shown.fragment().toUtf8() + "\""))
          << context;
      EXPECT_GT(browser.toPlainText().size(), 200) << context;
    }
    viewer.showContext(path, core::helpContext(998, l.language));
    firstPages[l.language == core::Language::French] = viewer.window()->browser().toPlainText();
    EXPECT_TRUE(viewer.window()->browser().documentTitle().contains("Vexilo"));
    // The manual's own links open in the window: a page, then a place on another page.
    for (const char* href : {"file-menu.html", "board.html#depth"}) {
      clickLink(viewer.window()->browser(), href);
      EXPECT_TRUE(viewer.window()->browser().source().toString().endsWith(href)) << href;
    }
    // A number the manual lacks, or the other language's: the first page, and said so.
    EXPECT_FALSE(viewer.window()->showContext(core::helpContext(1003, l.language == core::Language::French ? core::Language::English : core::Language::French)));
    EXPECT_EQ(viewer.window()->browser().source().fileName(), "index.html");
    EXPECT_EQ(viewer.window()->tabs().tabText(ui::HelpWindow::Search), QString::fromUtf8(l.searchTab));
    // Asked from a message box, the help stands above the box so that it can be read; asked from
    // the window again, it no longer blocks anything.
    QDialog box;
    box.setModal(true);
    box.show();
    viewer.showContext(path, core::helpContext(1001, l.language));
    EXPECT_TRUE(viewer.window()->isModal() && viewer.window()->isVisible());
    box.hide();
    viewer.showContext(path, core::helpContext(998, l.language));
    EXPECT_TRUE(!viewer.window()->isModal() && viewer.window()->isVisible());

    // Help Search: the window's search runs once its index is made.
    viewer.showSearch(path, "Quillon");
    QSignalSpy searched(viewer.window(), &ui::HelpWindow::searched);
    ASSERT_TRUE(searched.wait(20000));
    QHelpSearchEngine& search = *viewer.window()->engine().searchEngine();
    ASSERT_GT(searched.takeFirst().at(0).toInt(), 0);
    EXPECT_EQ(search.searchResults(0, 1).at(0).url().fileName(), "options-help.html");
    EXPECT_EQ(viewer.window()->tabs().currentIndex(), ui::HelpWindow::Search);

    // A word of one page only finds that page.
    viewer.window()->search(QString::fromUtf8(l.onePageWord));
    ASSERT_TRUE(searched.wait(20000));
    const int hits = searched.takeFirst().at(0).toInt();
    ASSERT_GT(hits, 0);
    for (const QHelpSearchResult& r : search.searchResults(0, hits)) EXPECT_EQ(r.url().fileName(), "edit-menu.html");

    viewer.showIndex(path);
    EXPECT_EQ(viewer.window()->tabs().currentIndex(), ui::HelpWindow::Index);
    QHelpIndexModel& index = *viewer.window()->engine().indexModel();
    QTRY_VERIFY_WITH_TIMEOUT(index.rowCount() > 20, 10000);
    EXPECT_EQ(digest(collection), before) << "the shipped collection is read only";
  }
  EXPECT_NE(firstPages[0], firstPages[1]) << "each language has its own manual";
}

}  // namespace
