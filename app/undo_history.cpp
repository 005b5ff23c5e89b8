#include "app/undo_history.h"

#include <cstddef>
#include <cstring>
#include <set>
#include <type_traits>
#include <utility>

static_assert(std::is_trivially_copyable_v<Workspace>, "a workspace is copied as its bytes");

namespace {

constexpr std::size_t kSlotsAt = offsetof(Workspace, slots);
constexpr std::size_t kSlotsEnd = kSlotsAt + sizeof(Workspace::slots);

// Fields that are the session's, not the work's: undo keeps them as they are now.
struct Kept {
  std::size_t offset;
  std::size_t size;
};
constexpr Kept kKept[] = {
    {offsetof(Workspace, mouseScaleState), sizeof(Workspace::mouseScaleState)},
    {offsetof(Workspace, copyPending), sizeof(Workspace::copyPending)},
    {offsetof(Workspace, fullWidth), sizeof(Workspace::fullWidth)},
    {offsetof(Workspace, dataPath), sizeof(Workspace::dataPath)},
    {offsetof(Workspace, standardsPath), sizeof(Workspace::standardsPath)},
    {offsetof(Workspace, startDirectory), sizeof(Workspace::startDirectory)},
};

const unsigned char* bytesOf(const Workspace& ws) {
  return reinterpret_cast<const unsigned char*>(&ws);
}

// Every byte outside the slots, the kept fields zeroed so that they never make a step.
std::vector<unsigned char> restOf(const Workspace& ws) {
  const unsigned char* bytes = bytesOf(ws);
  std::vector<unsigned char> rest(sizeof(Workspace) - sizeof(ws.slots));
  if constexpr (kSlotsAt > 0) std::memcpy(rest.data(), bytes, kSlotsAt);
  std::memcpy(rest.data() + kSlotsAt, bytes + kSlotsEnd, sizeof(Workspace) - kSlotsEnd);
  for (const Kept& field : kKept) {
    const std::size_t at = field.offset < kSlotsAt ? field.offset : field.offset - sizeof(ws.slots);
    std::memset(rest.data() + at, 0, field.size);
  }
  return rest;
}

bool sameSlot(const SpectrumSlot& a, const SpectrumSlot& b) {
  return std::memcmp(&a, &b, sizeof(SpectrumSlot)) == 0;
}

// The workspace as a state; a slot equal to the one of `previous` shares its copy.
UndoState stateOf(const Workspace& ws, const PanelShown& panel, const UndoState* previous) {
  UndoState state{{}, restOf(ws), panel};
  for (int i = 0; i < kSlotCount; ++i) {
    if (previous != nullptr && previous->slots[i] && sameSlot(*previous->slots[i], ws.slots[i])) {
      state.slots[i] = previous->slots[i];
    } else {
      state.slots[i] = std::make_shared<const SpectrumSlot>(ws.slots[i]);
    }
  }
  return state;
}

bool differs(const UndoState& state, const Workspace& ws, const PanelShown& panel) {
  for (int i = 0; i < kSlotCount; ++i) {
    if (!sameSlot(*state.slots[i], ws.slots[i])) return true;
  }
  return state.rest != restOf(ws) || state.panel.labelTexts != panel.labelTexts ||
         state.panel.differenceNudgesShown != panel.differenceNudgesShown;
}

// Writes a state into the workspace, the kept fields as they are now.
void restore(const UndoState& state, Workspace& ws, PanelShown& panel) {
  auto* bytes = reinterpret_cast<unsigned char*>(&ws);
  std::vector<unsigned char> kept;
  for (const Kept& field : kKept) {
    kept.insert(kept.end(), bytes + field.offset, bytes + field.offset + field.size);
  }
  if constexpr (kSlotsAt > 0) std::memcpy(bytes, state.rest.data(), kSlotsAt);
  std::memcpy(bytes + kSlotsEnd, state.rest.data() + kSlotsAt, sizeof(Workspace) - kSlotsEnd);
  for (int i = 0; i < kSlotCount; ++i) {
    if (!sameSlot(*state.slots[i], ws.slots[i])) ws.slots[i] = *state.slots[i];
  }
  std::size_t at = 0;
  for (const Kept& field : kKept) {
    std::memcpy(bytes + field.offset, kept.data() + at, field.size);
    at += field.size;
  }
  panel = state.panel;
}

// Moves the current state onto `from`'s other side and takes the newest of `from`.
bool step(UndoHistory& history, std::deque<UndoState>& from, std::deque<UndoState>& to,
          Workspace& ws, PanelShown& panel) {
  recordUndoStep(history, ws, panel);
  history.lastRun = 0;
  if (from.empty()) return false;
  to.push_back(std::move(history.current));
  history.current = std::move(from.back());
  from.pop_back();
  restore(history.current, ws, panel);
  return true;
}

}  // namespace

void startUndoHistory(UndoHistory& history, const Workspace& ws, const PanelShown& panel) {
  history.undo.clear();
  history.redo.clear();
  history.current = stateOf(ws, panel, nullptr);
  history.started = true;
  history.lastRun = 0;
}

bool recordUndoStep(UndoHistory& history, const Workspace& ws, const PanelShown& panel,
                    int run) {
  if (!history.started) {
    startUndoHistory(history, ws, panel);
    return false;
  }
  if (!differs(history.current, ws, panel)) return false;
  UndoState next = stateOf(ws, panel, &history.current);
  const bool joins = run != 0 && run == history.lastRun && !history.undo.empty();
  if (!joins) history.undo.push_back(std::move(history.current));
  if (history.undo.size() > kUndoSteps) history.undo.pop_front();
  history.current = std::move(next);
  history.redo.clear();
  history.lastRun = run;
  return true;
}

bool undoStep(UndoHistory& history, Workspace& ws, PanelShown& panel) {
  return step(history, history.undo, history.redo, ws, panel);
}

bool redoStep(UndoHistory& history, Workspace& ws, PanelShown& panel) {
  return step(history, history.redo, history.undo, ws, panel);
}

std::size_t undoHistoryBytes(const UndoHistory& history) {
  std::set<const SpectrumSlot*> slots;
  std::size_t bytes = 0;
  auto add = [&](const UndoState& state) {
    bytes += state.rest.size();
    for (const auto& slot : state.slots) {
      if (slot && slots.insert(slot.get()).second) bytes += sizeof(SpectrumSlot);
    }
  };
  for (const UndoState& state : history.undo) add(state);
  for (const UndoState& state : history.redo) add(state);
  if (history.started) add(history.current);
  return bytes;
}
