/*
 * Prints a command as its name, by way of commandName.
 */
#include "flows/commands.h"

#include <ostream>

namespace vexilo::core {

std::ostream& operator<<(std::ostream& out, Command command) { return out << commandName(command); }

}  // namespace vexilo::core
