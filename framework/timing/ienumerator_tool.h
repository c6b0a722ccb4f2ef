#pragma once
// A shared one-second wait, made once with the component and reused.

#include "engine/core/routine.h"
#include "framework/core/component_instance.h"

class IEnumeratorTool : public ComponentInstance<IEnumeratorTool> {
 public:
  const engine::WaitForSeconds& waitForOneSecond() const { return m_waitForOneSecond; }

 private:
  engine::WaitForSeconds m_waitForOneSecond{1.0f};
};
