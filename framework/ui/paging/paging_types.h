#pragma once
// Registers the paging components with the engine's type table, so templates can carry them.
void RegisterPagingTypes();
