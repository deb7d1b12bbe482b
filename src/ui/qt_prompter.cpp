/*
 * Carries out the prompter's questions with the program's message boxes and a widget-based Qt file
 * dialog. The message methods build a MessageBox with the language and help path fetched at that
 * moment, then run it. The two path methods share runFileDialog, which sets the dialog up from a
 * FileDialogRequest, converts its filter with toQtFilter and returns the path chosen. A FileDialog
 * subclass lets a macOS icon folder be chosen as if it were a file, both from the name box and by
 * a double click.
 */
#include "ui/qt_prompter.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

#include <utility>

#include "ui/message_box.h"
#include "ui/save_question.h"

namespace vexilo::ui {
namespace {

// A macOS icon set or layered icon bundle: a folder read as one file.
bool isIconFolder(const QString& path) {
  // Both the suffix and a real directory are needed, so a plain file named "x.icon" gets the
  // dialog's usual handling.
  return (path.endsWith(QLatin1String(".iconset"), Qt::CaseInsensitive) ||
          path.endsWith(QLatin1String(".icon"), Qt::CaseInsensitive)) &&
         QFileInfo(path).isDir();
}

// The file dialog, which also takes such a folder named in its box (Open or Return would
// otherwise go into it).
class FileDialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;
  // Keeps the cleaned path and closes through QDialog::accept, skipping QFileDialog::accept, which
  // would go into the folder instead of ending the dialog.
  void choose(const QString& chosen) {
    folder = QDir::cleanPath(chosen).toStdString();
    QDialog::accept();
  }
  void accept() override {
    // This applies only in an open dialog with exactly one name selected; in a save dialog a
    // folder named in the box is left to Qt.
    const QStringList files = selectedFiles();
    if (acceptMode() == AcceptOpen && files.size() == 1 && isIconFolder(files.front()))
      choose(files.front());
    else
      QFileDialog::accept();
  }
  // Set only by choose; when present it wins over selectedFiles after exec.
  std::optional<std::string> folder;
};

std::optional<std::string> runFileDialog(QWidget* owner, const core::FileDialogRequest& request,
                                         bool save) {
  FileDialog dialog(owner, QString::fromStdString(request.title));
  // The widget-based dialog behaves the same on every platform.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  if (save) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);  // the commands ask themselves
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
  }
  const QString filter = toQtFilter(request.filter);
  if (!filter.isEmpty()) dialog.setNameFilter(filter);
  if (!request.defaultExtension.empty()) {
    dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
  }
  if (!request.initialDirectory.empty()) {
    dialog.setDirectory(QString::fromStdString(request.initialDirectory));
  }
  // A pattern such as "*.ico" only echoes the filter; it names no file.
  if (!request.initialName.empty() && request.initialName.find_first_of("*?") == std::string::npos) {
    dialog.selectFile(QString::fromStdString(request.initialName));
  }
  // Going into an icon folder by a double click chooses it.
  if (!save) {
    // The lambda captures the dialog by reference and is connected with the dialog as context, so
    // it cannot outlive it.
    QObject::connect(&dialog, &QFileDialog::directoryEntered, &dialog, [&dialog](const QString& entered) {
      if (isIconFolder(entered)) dialog.choose(entered);
    });
  }
  // Cancel, Esc or closing gives no path, and so does an accepted dialog whose first selection is
  // empty.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  if (dialog.folder) return dialog.folder;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty() || files.front().isEmpty()) return std::nullopt;
  return files.front().toStdString();
}

}  // namespace

QString toQtFilter(std::string_view filter) {
  const QStringList parts =
      QString::fromUtf8(filter.data(), static_cast<qsizetype>(filter.size())).split(u'|');
  QStringList entries;
  // Reads description and pattern pairs, and a last description with no pattern segment after it
  // is dropped. Example: "Icons|*.ico; *.cur|All|*.*" gives "Icons (*.ico *.cur);;All (*)".
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString description = parts[i].trimmed();
    QStringList patterns;
    for (const QString& pattern : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
      const QString trimmed = pattern.trimmed();
      if (trimmed.isEmpty()) continue;
      patterns << (trimmed == u"*.*" ? QStringLiteral("*") : trimmed);
    }
    if (patterns.isEmpty()) continue;
    const QString list = QLatin1Char('(') + patterns.join(u' ') + QLatin1Char(')');
    entries << (description.isEmpty() ? list : description + QLatin1Char(' ') + list);
  }
  return entries.join(QStringLiteral(";;"));
}

QtPrompter::QtPrompter(QWidget* owner, std::function<core::Language()> language,
                       std::function<std::string()> helpPath, core::HelpViewer& help)
    : owner_(owner),
      language_(std::move(language)),
      helpPath_(std::move(helpPath)),
      help_(help) {}

namespace {

// Any kind other than Error or Warning, Information included, shows as an information box.
MessageBox::Kind boxKind(core::MessageKind kind) {
  return kind == core::MessageKind::Error     ? MessageBox::Kind::Error
         : kind == core::MessageKind::Warning ? MessageBox::Kind::Warning
                                              : MessageBox::Kind::Info;
}

}  // namespace

void QtPrompter::showInfo(const std::string& text, core::MessageKind kind) {
  MessageBox box(boxKind(kind), text, language_(), helpPath_(), help_, owner_);
  box.run();
}

void QtPrompter::showReport(const std::string& text, core::MessageKind kind) {
  MessageBox box(boxKind(kind), text, language_(), helpPath_(), help_, owner_, MessageBox::Form::Report);
  box.run();
}

bool QtPrompter::askYesNo(const std::string& text) {
  MessageBox box(MessageBox::Kind::Question, text, language_(), helpPath_(), help_, owner_);
  return box.run();
}

core::SaveAnswer QtPrompter::askSaveChanges(const std::string& text) {
  return askSaveChangesBox(text, language_(), helpPath_(), help_, owner_);
}

std::optional<std::string> QtPrompter::askOpenPath(const core::FileDialogRequest& request) {
  return runFileDialog(owner_, request, false);
}

std::optional<std::string> QtPrompter::askSavePath(const core::FileDialogRequest& request) {
  return runFileDialog(owner_, request, true);
}

}  // namespace vexilo::ui
