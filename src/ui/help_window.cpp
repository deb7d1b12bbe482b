#include "ui/help_window.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QHelpSearchResultWidget>
#include <QLineEdit>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "flows/commands.h"
#include "flows/help.h"
#include "core/messages.h"
#include "core/string_table.h"

namespace vexilo::ui {
namespace {

// Shows the manual's pages, which live inside the compressed help file, not on disk.
class HelpBrowser : public QTextBrowser {
 public:
  HelpBrowser(QHelpEngine& engine, QWidget* parent) : QTextBrowser(parent), engine_(engine) {
    setObjectName(QStringLiteral("HelpBrowser"));
    // The browser's own handling gives the desktop every address that is not a file's, the
    // manual's qthelp: pages too, which no program opens: links are followed here instead.
    setOpenLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
      const QString scheme = url.scheme();
      if (scheme == QLatin1String("qthelp"))
        setSource(url);
      else if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"))
        QDesktopServices::openUrl(url);
    });
  }
  QVariant loadResource(int type, const QUrl& name) override {
    if (name.scheme() == QLatin1String("qthelp")) return engine_.fileData(name);
    return QTextBrowser::loadResource(type, name);
  }

 private:
  QHelpEngine& engine_;
};

// A fresh collection in the user's cache registering the documentation of the shipped one: the
// shipped collection stays untouched, and the search index is made beside the copy.
QString workingCollection(const QString& shipped) {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/help";
  QDir().mkpath(folder);
  const QFileInfo info(shipped);
  const QString copy = folder + "/" + info.fileName();
  QFile::remove(copy);
  QDir(folder + "/." + info.completeBaseName()).removeRecursively();

  QHelpEngineCore source(shipped);
  source.setReadOnly(true);
  source.setupData();
  QHelpEngineCore target(copy);
  target.setReadOnly(false);  // engines are read only unless told otherwise
  target.setupData();
  for (const QString& ns : source.registeredDocumentations())
    target.registerDocumentation(source.documentationFileName(ns));
  return copy;
}

QString text(int id, core::Language language) {
  return QString::fromStdString(core::loadLocalString(id, language)).remove('&');
}

}  // namespace

HelpWindow::HelpWindow(const QString& collection, core::Language language)
    : QWidget(nullptr, Qt::Window),
      collection_(collection),
      engine_(std::make_unique<QHelpEngine>(workingCollection(collection))) {
  setObjectName(QStringLiteral("HelpWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  engine_->setReadOnly(false);
  engine_->setupData();
  QHelpSearchEngine* searchEngine = engine_->searchEngine();

  auto* browser = new HelpBrowser(*engine_, this);
  auto* tabs = new QTabWidget(this);
  // Every caption whole in either language: the pane is never narrower than its tabs.
  tabs->setUsesScrollButtons(false);
  tabs->setElideMode(Qt::ElideNone);
  tabs->setObjectName(QStringLiteral("HelpTabs"));
  tabs->addTab(engine_->contentWidget(), QString());

  auto* indexPage = new QWidget(tabs);
  auto* filter = new QLineEdit(indexPage);
  filter->setObjectName(QStringLiteral("IndexFilter"));
  auto* indexLayout = new QVBoxLayout(indexPage);
  indexLayout->addWidget(filter);
  indexLayout->addWidget(engine_->indexWidget());
  tabs->addTab(indexPage, QString());

  auto* searchPage = new QWidget(tabs);
  auto* searchLayout = new QVBoxLayout(searchPage);
  searchLayout->addWidget(searchEngine->queryWidget());
  searchLayout->addWidget(searchEngine->resultWidget());
  tabs->addTab(searchPage, QString());

  auto* splitter = new QSplitter(this);
  splitter->addWidget(tabs);
  splitter->addWidget(browser);
  splitter->setSizes({320, 580});
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(splitter);
  resize(900, 600);

  connect(engine_->contentWidget(), &QHelpContentWidget::linkActivated, this, &HelpWindow::showPage);
  connect(filter, &QLineEdit::textChanged, this, [this](const QString& words) { engine_->indexWidget()->filterIndices(words); });
  connect(filter, &QLineEdit::returnPressed, engine_->indexWidget(), &QHelpIndexWidget::activateCurrentItem);
  connect(engine_->indexWidget(), &QHelpIndexWidget::documentActivated, this,
          [this](const QHelpLink& link, const QString&) { showPage(link.url); });
  connect(engine_->indexWidget(), &QHelpIndexWidget::documentsActivated, this,
          [this](const QList<QHelpLink>& links, const QString&) {
            if (!links.isEmpty()) showPage(links.first().url);
          });
  connect(searchEngine->queryWidget(), &QHelpSearchQueryWidget::search, this, &HelpWindow::runSearch);
  connect(searchEngine->resultWidget(), &QHelpSearchResultWidget::requestShowLink, this, &HelpWindow::showPage);
  connect(searchEngine, &QHelpSearchEngine::indexingFinished, this, [this] {
    indexed_ = true;
    if (searchWaiting_) runSearch();
  });
  connect(searchEngine, &QHelpSearchEngine::searchingFinished, this, [this](int hits) { emit searched(hits); });
  searchEngine->reindexDocumentation();
  setLanguage(language);
}

HelpWindow::~HelpWindow() = default;

QTextBrowser& HelpWindow::browser() { return *findChild<QTextBrowser*>(QStringLiteral("HelpBrowser")); }
QTabWidget& HelpWindow::tabs() { return *findChild<QTabWidget*>(QStringLiteral("HelpTabs")); }

void HelpWindow::setLanguage(core::Language language) {
  setWindowTitle(text(core::commandInfo(core::Command::HelpTopics).caption, language) + QStringLiteral(" – Vexilo"));
  tabs().setTabText(Contents, text(core::commandInfo(core::Command::HelpTopics).caption, language));
  tabs().setTabText(Index, text(core::commandInfo(core::Command::HelpIndex).caption, language));
  tabs().setTabText(Search, text(core::commandInfo(core::Command::HelpSearch).caption, language));
}

void HelpWindow::showPage(const QUrl& url) { browser().setSource(url); }

bool HelpWindow::showContext(int context) {
  const QList<QHelpLink> links = engine_->documentsForIdentifier(QStringLiteral("context-%1").arg(context));
  if (!links.isEmpty()) {
    showPage(links.first().url);
    return true;
  }
  // No such topic: the manual's first page, whichever language's number it carries (a number of
  // the other language's topics must not leave the page shown before).
  for (int first : {998, 10998}) {
    const QList<QHelpLink> page = engine_->documentsForIdentifier(QStringLiteral("context-%1").arg(first));
    if (!page.isEmpty()) {
      showPage(page.first().url);
      break;
    }
  }
  return false;
}

void HelpWindow::showTab(Tab tab) { tabs().setCurrentIndex(tab); }

void HelpWindow::search(const QString& words) {
  showTab(Search);
  engine_->searchEngine()->queryWidget()->setSearchInput(words);
  runSearch();
}

void HelpWindow::runSearch() {
  // Searching before the index exists would find nothing: the search then runs when it is made.
  searchWaiting_ = !indexed_;
  if (indexed_) engine_->searchEngine()->search(engine_->searchEngine()->queryWidget()->searchInput());
}

QtHelpViewer::QtHelpViewer(std::function<core::Language()> language) : language_(std::move(language)) {}

QtHelpViewer::~QtHelpViewer() { delete window_.data(); }

HelpWindow& QtHelpViewer::windowFor(const std::string& helpPath) {
  const QString collection = QString::fromStdString(helpPath);
  const core::Language lang = language_ ? language_() : core::Language::English;
  if (window_ && window_->collection() != collection) delete window_.data();
  if (!window_) window_ = new HelpWindow(collection, lang);
  window_->setLanguage(lang);
  // Asked from a message box or the About box, which block every other window while they are
  // open: the help then stands above them until it is closed, so that it can be read.
  const bool overModal = QApplication::activeModalWidget() && QApplication::activeModalWidget() != window_;
  if (window_->isModal() != overModal) {
    window_->hide();
    window_->setWindowModality(overModal ? Qt::ApplicationModal : Qt::NonModal);
  }
  window_->show();
  window_->raise();
  window_->activateWindow();
  return *window_;
}

void QtHelpViewer::showContext(const std::string& helpPath, int context) {
  HelpWindow& w = windowFor(helpPath);
  w.showTab(HelpWindow::Contents);
  w.showContext(context);
}

void QtHelpViewer::showIndex(const std::string& helpPath) {
  HelpWindow& w = windowFor(helpPath);
  w.showTab(HelpWindow::Index);
  w.showContext(core::helpContext(core::kHelpTopicsContext, language_ ? language_() : core::Language::English));
}

void QtHelpViewer::showSearch(const std::string& helpPath, const std::string& query) {
  windowFor(helpPath).search(QString::fromStdString(query));
}

}  // namespace vexilo::ui
