/*
 * Builds one constant table of key bindings and uses it both to look up a pressed key and to write
 * the tooltips, so the two draw on the same rows. buildKeys joins the fixed panel keys with keys
 * generated for each slot. findKeyBinding searches the result by key and exact modifiers, while
 * toolTipFor gathers the names of the keys that send a command and adds them to the text from
 * describeCommand. applyToolTips then puts these texts on the controls of the panel.
 */
#include "app/key_table.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>
#include <vector>

#include "app/control_panel.h"
#include "app/continuum_command.h"
#include "workspace/command_ids.h"
#include "workspace/workspace.h"

namespace {

constexpr bool kS = true;  // for the tables: this modifier is held
constexpr bool k_ = false;

struct Description {
  int command;
  const char* text;
};

// Commands of the slot buttons are not listed here; describeCommand makes their texts from
// kSlotTexts. An id found in neither place has an empty text and therefore no tooltip.
constexpr Description kPanelTexts[] = {
    {kMouseScale, "Zoom to a band dragged in the plot (wavelength and flux)"},
    {kResetScale, "Show every spectrum as read from its file, and all of them"},
    {kNormalize, "Normalise File 1 to its highest point; click the plot for another"},
    {kRectify, "Fit a continuum to File 1; click the plot to add or remove points"},
    {kAccept, "Apply the normalisation or continuum to File 1 and save it"},
    {kSymbol, "Mark every point with a symbol"},
    {kYZoomIn, "Narrow the flux range"},
    {kZoomIn, "Narrow the wavelength range (or turn the wheel)"},
    {kWavelengthUp, "Move the wavelength range up (repeats while held)"},
    {kWavelengthDown, "Move the wavelength range down (repeats while held)"},
    {kFluxUp, "Move the flux range up"},
    {kFluxDown, "Move the flux range down"},
    {kCopy, "Copy the plot to the clipboard; with Shift, export it to a file"},
    {kWhiteOnBlack, "Draw the plot white on black"},
    {kColor, "Draw the spectra in colour or in black"},
    {kLegend, "Show the names of the spectra"},
    {kYZoomOut, "Widen the flux range"},
    {kZoomOut, "Widen the wavelength range (or turn the wheel)"},
    {kAbout, "About KORVA (F1: the guide)"},
    {kZeph, "Overlay the catalogue lines of a class"},
    {kAuto,
     "Classify File 2 against the standard stars; the closest two open in File 1 and File 3"},
    {kFullWidth, "Switch between the normal and the full-width layout"},
    {kDelta, "Form the difference spectrum in File 3"},
    {kType, "Give File 2 an MK type from the reference library of real stars"},
    {kOffsetUp, "Raise the stacking offset (used at the next Reset Scale)"},
    {kOffsetDown, "Lower the stacking offset (used at the next Reset Scale)"},
    {kSmoothUp, "Widen the smoothing of the \"s\" buttons"},
    {kSmoothDown, "Narrow the smoothing of the \"s\" buttons"},
};

// Indexed by the column given to slotButtonId, 0 to 6, so the order must follow the button
// columns. Each text is a printf format and must hold exactly one %d, which receives the slot
// number counted from 1.
constexpr const char* kSlotTexts[] = {
    "Move File %d to longer wavelengths (repeats while held)",
    "Move File %d to shorter wavelengths (repeats while held)",
    "Move File %d up",
    "Move File %d down",
    "Open a spectrum into File %d",
    "Clear File %d",
    "Smooth File %d",
};

// The nudge keys of slot i: Ctrl, Ctrl+Shift, Alt, Shift with the arrows. File 4 had
// Alt+Shift, which common window managers take for themselves; it still works where it arrives.
constexpr bool kNudgeShift[] = {false, true, false, true};
// buildKeys indexes the three modifier arrays by slot, so each needs an entry for every slot.
constexpr bool kNudgeControl[] = {true, true, false, false};
constexpr bool kNudgeAlt[] = {false, false, true, false};
constexpr int kOldNudgeSlot = kSlotCount - 1;  // the slot that keeps Alt+Shift beside its keys

// The columns are key, Shift, Ctrl, Alt, command and repeat command. A combination of key and
// modifiers must not occur twice, because the search stops at the first match. Where a command has
// several rows, their order is the order of the keys in its tooltip. The plus key has rows with
// and without Shift because modifiers are matched exactly.
constexpr KeyBinding kPanelKeys[] = {
    {'M', k_, k_, k_, kMouseScale, 0},
    {VK_HOME, k_, k_, k_, kResetScale, 0},
    {'N', k_, k_, k_, kNormalize, 0},
    {'R', k_, k_, k_, kRectify, 0},
    {'S', k_, kS, k_, kAccept, 0},
    {'P', k_, k_, k_, kSymbol, 0},
    {VK_OEM_PLUS, k_, kS, k_, kYZoomIn, 0},
    {VK_OEM_PLUS, kS, kS, k_, kYZoomIn, 0},
    {VK_OEM_PLUS, k_, k_, k_, kZoomIn, 0},
    {VK_OEM_PLUS, kS, k_, k_, kZoomIn, 0},
    {VK_RIGHT, k_, k_, k_, kWavelengthUp, kWavelengthUpRepeat},
    {VK_LEFT, k_, k_, k_, kWavelengthDown, kWavelengthDownRepeat},
    {VK_UP, k_, k_, k_, kFluxUp, 0},
    {VK_DOWN, k_, k_, k_, kFluxDown, 0},
    {'C', k_, kS, k_, kCopy, 0},
    {'B', k_, k_, k_, kWhiteOnBlack, 0},
    {'C', k_, k_, k_, kColor, 0},
    {'L', k_, k_, k_, kLegend, 0},
    {VK_OEM_MINUS, k_, kS, k_, kYZoomOut, 0},
    {VK_OEM_MINUS, k_, k_, k_, kZoomOut, 0},
    {VK_F1, kS, k_, k_, kAbout, 0},
    {'Z', k_, k_, k_, kZeph, 0},
    {'A', k_, k_, k_, kAuto, 0},
    {'T', k_, k_, k_, kType, 0},
    {'F', k_, k_, k_, kFullWidth, 0},
    {'D', k_, k_, k_, kDelta, 0},
    {VK_PRIOR, k_, k_, k_, kOffsetUp, 0},
    {VK_NEXT, k_, k_, k_, kOffsetDown, 0},
    {VK_PRIOR, k_, kS, k_, kSmoothUp, 0},
    {VK_NEXT, k_, kS, k_, kSmoothDown, 0},
    {'O', k_, kS, k_, slotButtonId(0, 4), 0},
    {'Z', k_, kS, k_, kUndo, 0},
    {'Z', kS, kS, k_, kRedo, 0},
    {'Y', k_, kS, k_, kRedo, 0},
    {'E', k_, kS, k_, kExportPlot, 0},
    {VK_F1, k_, k_, k_, kShowGuide, 0},
    {VK_ESCAPE, k_, k_, k_, kLeaveMouseMode, 0},
    {'E', k_, k_, k_, kMeasureLine, 0},
    {'Q', k_, kS, k_, kCloseWindow, 0},
    {'W', k_, kS, k_, kCloseWindow, 0},
    {VK_F5, k_, k_, k_, kFirstContinuumScale, 0},
    {VK_F6, k_, k_, k_, kFirstContinuumScale + 1, 0},
    {VK_F7, k_, k_, k_, kFirstContinuumScale + 2, 0},
    {VK_F8, k_, k_, k_, kFirstContinuumScale + 3, 0},
};

constexpr UINT kNudgeKeys[] = {VK_RIGHT, VK_LEFT, VK_UP, VK_DOWN};  // columns 0 .. 3

// Each slot adds four nudges and three digit keys, and the old nudge keys add four more: with four
// slots, 4 * 7 + 4 = 32 beyond the panel's own. Keep this in step with buildKeys. Too small a
// count fails to compile, as the constant evaluation would write past the array; too large a count
// compiles and leaves blank bindings at the end.
constexpr std::size_t kKeyCount = std::size(kPanelKeys) + kSlotCount * (4 + 3) + 4;

// The panel's keys, then each slot's: its nudges, Ctrl+n "o", Alt+n "c", n "s"; last the old
// nudge keys of File 4.
constexpr std::array<KeyBinding, kKeyCount> buildKeys() {
  std::array<KeyBinding, kKeyCount> keys{};
  std::size_t n = 0;
  for (const KeyBinding& key : kPanelKeys) keys[n++] = key;
  for (int i = 0; i < kSlotCount; ++i) {
    for (int column = 0; column < 4; ++column) {
      const int id = slotButtonId(i, column);
      // Columns 0 and 1 shift the wavelength and repeat under the same id while the key is held.
      // Columns 2 and 3 move the flux and get 0, so holding the key does not repeat them.
      keys[n++] = {kNudgeKeys[column], kNudgeShift[i], kNudgeControl[i], kNudgeAlt[i], id,
                   column < 2 ? id : 0};
    }
    // The virtual-key code of a digit equals its ASCII character, so slot 2 gets '1' + 2 = '3'.
    const UINT digit = static_cast<UINT>('1' + i);
    keys[n++] = {digit, k_, kS, k_, slotButtonId(i, 4), 0};
    keys[n++] = {digit, k_, k_, kS, slotButtonId(i, 5), 0};
    keys[n++] = {digit, k_, k_, k_, slotButtonId(i, 6), 0};
  }
  // These come after the slot's regular nudge keys, so the tooltip of File 4 names the regular key
  // first.
  for (int column = 0; column < 4; ++column) {
    const int id = slotButtonId(kOldNudgeSlot, column);
    keys[n++] = {kNudgeKeys[column], kS, k_, kS, id, column < 2 ? id : 0};
  }
  return keys;
}

constexpr std::array<KeyBinding, kKeyCount> kKeys = buildKeys();

std::string baseKeyName(UINT key) {
  switch (key) {
    case VK_ESCAPE:
      return "Escape";
    case VK_PRIOR:
      return "Page Up";
    case VK_NEXT:
      return "Page Down";
    case VK_HOME:
      return "Home";
    case VK_LEFT:
      return "Left";
    case VK_UP:
      return "Up";
    case VK_RIGHT:
      return "Right";
    case VK_DOWN:
      return "Down";
    case VK_F1:
      return "F1";
    case VK_F5:
      return "F5";
    case VK_F6:
      return "F6";
    case VK_F7:
      return "F7";
    case VK_F8:
      return "F8";
    case VK_OEM_PLUS:
      return "+";
    case VK_OEM_MINUS:
      return "-";
    default:
      // Letters and digits have virtual-key codes equal to their upper-case ASCII characters. Any
      // other key added to the table needs its own case above, or its name comes out wrong: VK_F2
      // is 0x71 and would read "q".
      return std::string(1, static_cast<char>(key));
  }
}

}  // namespace

std::span<const KeyBinding> keyBindings() {
  return kKeys;
}

// Modifiers are compared for equality, so Ctrl+Shift+C does not fall back to the binding of
// Ctrl+C. The pointer refers to the constant table and stays valid for the whole run; the caller
// must not free it.
const KeyBinding* findKeyBinding(UINT virtualKey, bool shift, bool control, bool alt) {
  const auto found = std::find_if(kKeys.begin(), kKeys.end(), [&](const KeyBinding& key) {
    return key.virtualKey == virtualKey && key.shift == shift && key.control == control &&
           key.alt == alt;
  });
  return found != kKeys.end() ? &*found : nullptr;
}

// Modifiers are written in a fixed order, Ctrl, Alt, Shift, so equal combinations give equal
// strings. toolTipFor relies on this when it drops repeated names.
std::string keyName(const KeyBinding& key) {
  std::string name;
  if (key.control) name += "Ctrl+";
  if (key.alt) name += "Alt+";
  // "+" is reached with Shift on many keyboards: Shift+"+" reads as the same key.
  if (key.shift && key.virtualKey != VK_OEM_PLUS) name += "Shift+";
  return name + baseKeyName(key.virtualKey);
}

std::string describeCommand(int command) {
  std::string text;
  for (const Description& row : kPanelTexts) {
    if (row.command == command) text = row.text;
  }
  // The slot search is skipped once a panel text has been found. An id equal to slotButtonId(1, 4)
  // stops at column 4 of slot 1 and gives "Open a spectrum into File 2".
  for (int i = 0; i < kSlotCount && text.empty(); ++i) {
    for (int column = 0; column < 7; ++column) {
      if (slotButtonId(i, column) != command) continue;
      // The longest slot text has 56 characters, so 80 leaves room; snprintf would cut a longer
      // one short.
      char line[80];
      std::snprintf(line, sizeof line, kSlotTexts[column], i + 1);
      text = line;
    }
  }
  return text;
}

std::string toolTipFor(int command) {
  const std::string text = describeCommand(command);
  if (text.empty()) return text;
  std::vector<std::string> names;
  for (const KeyBinding& key : kKeys) {
    const std::string name = keyName(key);
    // Names are compared rather than bindings. kYZoomIn has two rows, with and without Shift, but
    // both are named "Ctrl++", so the tooltip shows that key once.
    if (key.command == command && std::find(names.begin(), names.end(), name) == names.end()) {
      names.push_back(name);
    }
  }
  std::string keys;
  for (const std::string& name : names) keys += (keys.empty() ? "" : ", ") + name;
  return keys.empty() ? text : text + " (" + keys + ")";
}

// The controls must already exist, because each is found by its id among the children of
// mainWindow. Controls whose id has no description, as a label's may, are passed over.
void applyToolTips(HWND mainWindow) {
  for (const PanelControl& control : panelControls()) {
    const std::string text = toolTipFor(control.id);
    if (text.empty()) continue;
    const HWND button = GetDlgItem(mainWindow, control.id);
    SetToolTipTextA(button, text.c_str());
    // A reader of the screen says what the button does, not "plus" or "u".
    SetAccessibleNameA(button, describeCommand(control.id).c_str());
  }
}
