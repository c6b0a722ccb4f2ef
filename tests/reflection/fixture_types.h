#pragma once
// A module whose types the lookup test never names: only their registration call is public.

namespace fixture {
void RegisterFixtureTypes();
}
