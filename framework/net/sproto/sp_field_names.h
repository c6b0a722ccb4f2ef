#pragma once
// Field-name lists of schema types, kept for the life of the process and shared by every type
// with the same names, so a decoded table can point at its keys without counting references
// (a count would cost two atomic operations a table). Re-importing a schema adds nothing.

#include <memory>
#include <string>
#include <vector>

// A list equal to `names`. Within the budget it is kept for good and the pointer returned owns
// nothing (copying it touches no count); past it, an ordinary shared list is returned.
std::shared_ptr<const std::vector<std::string>> SpInternFieldNames(std::vector<std::string> names);
