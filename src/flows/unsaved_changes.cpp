/*
 * Decides whether a board may be closed or replaced, asking whether to save only when it has
 * unsaved changes that a save of the family could actually write.
 */
#include "flows/unsaved_changes.h"

#include "flows/menu_state.h"
#include "core/string_table.h"

namespace vexilo::core {

bool mayLoseChanges(CommandContext& ctx, BoardHistory& history, const std::function<Outcome()>& save) {
  if (!history.isModified() || !holdsSavedPictures(ctx.board)) return true;
  switch (ctx.prompter.askSaveChanges(loadLocalString(7103, ctx.langOffset))) {
    case SaveAnswer::Discard: return true;
    case SaveAnswer::Cancel: return false;
    case SaveAnswer::Save: break;
  }
  if (save() != Outcome::Written) return false;
  history.markSaved();
  return true;
}

}  // namespace vexilo::core
