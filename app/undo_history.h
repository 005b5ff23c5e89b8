// The steps that undo and redo walk: whole copies of what the workspace holds, kept in blocks of
// bytes that steps share while they stay the same, so that a step costs what it changed.
#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "workspace/workspace.h"

constexpr std::size_t kUndoSteps = 50;  // steps kept; the oldest goes first

// What the panel shows of the workspace and cannot be told from it: the slot labels' texts and
// whether slot 2's nudges stand in place of "delta".
struct PanelShown {
  std::array<std::string, kSlotCount> labelTexts;  // the label control of each slot
  bool differenceNudgesShown;                      // slot 2's "+", "-", "u", "d" shown
};

constexpr std::size_t kUndoBlockSize = 4096;  // bytes of the workspace in one shared block
using UndoBlock = std::array<unsigned char, kUndoBlockSize>;

// One state: every byte of the workspace, block by block, and the panel.
struct UndoState {
  std::vector<std::shared_ptr<const UndoBlock>> blocks;  // the workspace's bytes in order
  PanelShown panel;
};

struct UndoHistory {
  std::deque<UndoState> undo;  // older states, the newest last
  std::deque<UndoState> redo;  // states undone, the next one to redo last
  UndoState current;           // the state last recorded or restored
  bool started;                // current holds a state
  int lastRun;                 // the run the last step belongs to; 0: none
};

// Forgets every step and takes the workspace and panel as they stand as the first state.
void startUndoHistory(UndoHistory& history, const Workspace& ws, const PanelShown& panel);

// When the workspace or panel differs from the current state (mouse mode, layout, a pending copy
// and the folders aside), keeps the current state as a step to undo to, takes the new one and
// forgets what could be redone. Returns whether the state changed. A change made by the same
// run (a non-zero `run` equal to the last step's) joins that step instead: a held or repeated
// move is undone at once.
bool recordUndoStep(UndoHistory& history, const Workspace& ws, const PanelShown& panel,
                    int run = 0);

// Goes back one step (undo) or forward one (redo): the workspace and panel get that state, but
// keep their mouse mode, layout, pending copy and folders. Returns false when there is none.
bool undoStep(UndoHistory& history, Workspace& ws, PanelShown& panel);
bool redoStep(UndoHistory& history, Workspace& ws, PanelShown& panel);

// The bytes the history holds: each distinct block once, plus every state's list of blocks.
std::size_t undoHistoryBytes(const UndoHistory& history);
