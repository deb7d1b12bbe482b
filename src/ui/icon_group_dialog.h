// The question an executable with several icon groups asks on import: which group to read.
#pragma once

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "win/icon_groups.h"

class QListWidget;

namespace vexilo::ui {

// A list of the groups, each with its name or number, its sizes and depths and a preview (its
// largest picture), the first (the one Windows shows) chosen; "All groups" below them.
class IconGroupDialog : public QDialog {
  Q_OBJECT
 public:
  IconGroupDialog(core::Bytes file, const std::vector<win::IconGroup>& groups, core::Language language, QWidget* parent);
  // The group chosen (an index into the groups), or none for all of them.
  std::optional<std::size_t> choice() const;
  QListWidget* list() const { return list_; }

 private:
  QListWidget* list_;
};

enum class GroupAnswer { NotAsked, Chosen, Cancelled };

// The question, asked only of an executable with more than one icon group: Chosen puts the
// chosen group's pictures in `family`; NotAsked (other files, or "All groups") leaves the file
// to be read whole.
GroupAnswer askIconGroupOf(const std::string& path, core::Language language, QWidget* parent, core::DecodedFamily& family);

}  // namespace vexilo::ui
