/*
 * Keeps undo and redo as full snapshots of the workspace's bytes, cut into blocks that
 * neighbouring snapshots share. recordUndoStep compares the live workspace with history.current
 * and files the old state under undo; undoStep and redoStep move states between the two deques
 * through step. Session fields are zeroed before comparing and storing, and restore puts their
 * live values back.
 */
#include "app/undo_history.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <set>
#include <type_traits>
#include <utility>

// memcpy and memcmp on the whole object depend on this; a member such as std::string would break
// both copying and sharing.
static_assert(std::is_trivially_copyable_v<Workspace>, "a workspace is copied as its bytes");

namespace {

constexpr std::size_t kWorkspaceBytes = sizeof(Workspace);
// Rounded up, so a partial last block counts: 10000 bytes make 3 blocks.
constexpr std::size_t kBlockCount = (kWorkspaceBytes + kUndoBlockSize - 1) / kUndoBlockSize;

// Fields that are the session's, not the work's: undo keeps them as they are now.
struct Kept {
  std::size_t offset;
  std::size_t size;
};
// A field listed here neither creates a step nor changes on undo. The same table drives
// maskedBytes and restore, so the two stay in agreement.
constexpr Kept kKept[] = {
    {offsetof(Workspace, mouseScaleState), sizeof(Workspace::mouseScaleState)},
    {offsetof(Workspace, copyPending), sizeof(Workspace::copyPending)},
    {offsetof(Workspace, fullWidth), sizeof(Workspace::fullWidth)},
    {offsetof(Workspace, dataPath), sizeof(Workspace::dataPath)},
    {offsetof(Workspace, standardsPath), sizeof(Workspace::standardsPath)},
    {offsetof(Workspace, startDirectory), sizeof(Workspace::startDirectory)},
};

std::size_t blockLength(std::size_t block) {
  // The last block may be shorter: for 10000 bytes, block 2 has 1808.
  return std::min(kUndoBlockSize, kWorkspaceBytes - block * kUndoBlockSize);
}

// The workspace's bytes with the kept fields zeroed, so that they never make a step; valid
// until the next call.
const unsigned char* maskedBytes(const Workspace& ws) {
  // One buffer shared by every call, so two results cannot be held at once, nor may two threads
  // call this together.
  static const auto scratch = std::make_unique<Workspace>();
  std::memcpy(scratch.get(), &ws, kWorkspaceBytes);
  auto* bytes = reinterpret_cast<unsigned char*>(scratch.get());
  for (const Kept& field : kKept) std::memset(bytes + field.offset, 0, field.size);
  return bytes;
}

bool sameBlock(const UndoBlock& block, const unsigned char* bytes, std::size_t index) {
  return std::memcmp(block.data(), bytes + index * kUndoBlockSize, blockLength(index)) == 0;
}

// The workspace as a state; a block equal to the one of `previous` is shared with it.
UndoState stateOf(const Workspace& ws, const PanelShown& panel, const UndoState* previous) {
  const unsigned char* bytes = maskedBytes(ws);
  UndoState state{{}, panel};
  state.blocks.reserve(kBlockCount);
  for (std::size_t i = 0; i < kBlockCount; ++i) {
    if (previous != nullptr && sameBlock(*previous->blocks[i], bytes, i)) {
      // Copies the pointer, not the bytes. Sharing works because a stored block is const and never
      // written again.
      state.blocks.push_back(previous->blocks[i]);
    } else {
      auto block = std::make_shared<UndoBlock>();
      std::memcpy(block->data(), bytes + i * kUndoBlockSize, blockLength(i));
      state.blocks.push_back(std::move(block));
    }
  }
  return state;
}

bool differs(const UndoState& state, const Workspace& ws, const PanelShown& panel) {
  // The panel is compared first, which spares copying the workspace when a label has already
  // changed.
  if (state.panel.labelTexts != panel.labelTexts ||
      state.panel.differenceNudgesShown != panel.differenceNudgesShown) {
    return true;
  }
  const unsigned char* bytes = maskedBytes(ws);
  for (std::size_t i = 0; i < kBlockCount; ++i) {
    if (!sameBlock(*state.blocks[i], bytes, i)) return true;
  }
  return false;
}

// Writes a state into the workspace, the kept fields as they are now.
void restore(const UndoState& state, Workspace& ws, PanelShown& panel) {
  auto* bytes = reinterpret_cast<unsigned char*>(&ws);
  // The kept fields are saved first because the block copies below overwrite them with the zeros
  // stored in the state.
  std::vector<unsigned char> kept;
  for (const Kept& field : kKept) {
    kept.insert(kept.end(), bytes + field.offset, bytes + field.offset + field.size);
  }
  for (std::size_t i = 0; i < kBlockCount; ++i) {
    if (!sameBlock(*state.blocks[i], bytes, i)) {
      std::memcpy(bytes + i * kUndoBlockSize, state.blocks[i]->data(), blockLength(i));
    }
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
  // Records changes not yet noted, so that undo takes them back first. For redo, such a change
  // empties the redo list and the step returns false.
  recordUndoStep(history, ws, panel);
  // Ends the run, so that the next change starts a step of its own instead of joining one from
  // before the undo.
  history.lastRun = 0;
  if (from.empty()) return false;
  // States only change sides here, so undo and redo together never exceed kUndoSteps.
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

bool recordUndoStep(UndoHistory& history, const Workspace& ws, const PanelShown& panel, int run) {
  // Without a first state, current has no blocks to compare with.
  if (!history.started) {
    startUndoHistory(history, ws, panel);
    return false;
  }
  if (!differs(history.current, ws, panel)) return false;
  // Built before current is moved away, since it shares current's blocks.
  UndoState next = stateOf(ws, panel, &history.current);
  const bool joins = run != 0 && run == history.lastRun && !history.undo.empty();
  // In a joined run the intermediate state is dropped: A, B, C, D made by run 7 leaves A under
  // undo and D as current, so one undo returns to A.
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
  std::set<const UndoBlock*> blocks;
  std::size_t bytes = 0;
  auto add = [&](const UndoState& state) {
    // The pointer lists are counted per state, as they are not shared; the panel texts are not
    // counted.
    bytes += state.blocks.size() * sizeof(state.blocks[0]);
    for (const auto& block : state.blocks) {
      // insert reports true for a block seen the first time, so a shared one is counted once.
      if (blocks.insert(block.get()).second) bytes += sizeof(UndoBlock);
    }
  };
  for (const UndoState& state : history.undo) add(state);
  for (const UndoState& state : history.redo) add(state);
  if (history.started) add(history.current);
  return bytes;
}
