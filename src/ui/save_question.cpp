/*
 * Asks whether to save before changes are lost by reworking the program's question box. Its Yes
 * and No buttons, found by object name, become Save and Discard, and a new Cancel button joins
 * them. The dialog's result code tells the three answers apart.
 */
#include "ui/save_question.h"

#include <QPushButton>

#include "core/messages.h"
#include "core/string_table.h"
#include "ui/message_box.h"

namespace vexilo::ui {

namespace {

// Distinct from QDialog::Rejected (0) and Accepted (1), so Discard is read as neither.
constexpr int kDiscarded = 2;  // the dialog's result for Discard

}  // namespace

core::SaveAnswer askSaveChangesBox(const std::string& text, core::Language language, std::string helpPath,
                                   core::HelpViewer& help, QWidget* owner) {
  MessageBox box(MessageBox::Kind::Question, text, language, std::move(helpPath), help, owner);
  // Three buttons across the foot of the box, where Yes and No were.
  auto* save = box.findChild<QPushButton*>(QStringLiteral("MessOui"));
  auto* discard = box.findChild<QPushButton*>(QStringLiteral("MessNon"));
  auto* cancel = new QPushButton(&box);
  cancel->setObjectName(QStringLiteral("MessAnnuler"));
  const auto caption = [language](int id) { return QString::fromStdString(core::loadLocalString(id, language)); };
  save->setText(caption(core::msg::kSaveButton));
  discard->setText(caption(core::msg::kDiscardButton));
  cancel->setText(caption(core::msg::kCancelButton));
  // Three 104-pixel buttons with 4-pixel gaps: x = 6, 114 and 222, the last ending at 326.
  save->setGeometry(6, 146, 104, 22);
  discard->setGeometry(114, 146, 104, 22);
  cancel->setGeometry(222, 146, 104, 22);
  // Drops whatever the No button was connected to, so a click only ends the dialog with
  // kDiscarded.
  discard->disconnect();
  QObject::connect(discard, &QPushButton::clicked, &box, [&box] { box.done(kDiscarded); });
  QObject::connect(cancel, &QPushButton::clicked, &box, &QDialog::reject);
  switch (box.exec()) {
    case QDialog::Accepted: return core::SaveAnswer::Save;
    case kDiscarded: return core::SaveAnswer::Discard;
    default: return core::SaveAnswer::Cancel;
  }
}

}  // namespace vexilo::ui
