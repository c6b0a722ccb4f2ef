#pragma once
// Registers the resource layer's types that data names by text (templates carry
// "PrefabBinder", "EffPlayer" and particle system components); the program calls it once at start.

void RegisterResourceTypes();
