#include "app/plot_export.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>

#include "plot/plot_paint.h"

namespace {

constexpr DWORD kPush = BS_PUSHBUTTON | BS_CENTER | WS_TABSTOP;

struct Size {
  int width;
  int height;
};

// After the plot window's size and the picture's own (filled in when the dialog opens).
constexpr Size kFixedSizes[] = {{800, 600}, {1600, 1200}, {3200, 2400}};

// The size buttons have consecutive ids from kFirstExportSize, and a choice is the offset from it.
// A new size needs a button here, an entry in kFixedSizes and a higher kExportSizeCount; the 3
// counts the heading, OK and Cancel.
constexpr std::array<DialogItemTemplate, kExportSizeCount + 3> kItems = {{
    {"static", "Size of the picture, in pixels:", -1, WS_GROUP, 10, 5, 180, 12},
    {"button", " ", kFirstExportSize, BS_AUTORADIOBUTTON, 20, 20, 170, 12},
    {"button", " ", kFirstExportSize + 1, BS_AUTORADIOBUTTON, 20, 34, 170, 12},
    {"button", "800 x 600", kFirstExportSize + 2, BS_AUTORADIOBUTTON, 20, 48, 170, 12},
    {"button", "1600 x 1200", kFirstExportSize + 3, BS_AUTORADIOBUTTON, 20, 62, 170, 12},
    {"button", "3200 x 2400", kFirstExportSize + 4, BS_AUTORADIOBUTTON, 20, 76, 170, 12},
    {"button", "OK", IDOK, BS_DEFPUSHBUTTON | BS_CENTER | WS_TABSTOP, 40, 96, 50, 14},
    {"button", "Cancel", IDCANCEL, kPush, 100, 96, 50, 14},
}};

constexpr DialogTemplate kSizeDialog = {
    kExportSizeDialog,
    "Export the plot",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    "MS Sans Serif",
    8,
    0,
    0,
    200,
    116,
    kItems.data(),
    static_cast<int>(kItems.size()),
};

int lastChoice = 0;  // the size chosen last, offered first next time

struct SizeRequest {
  Size window;   // the plot window's size
  Size picture;  // the picture's own size, as the clipboard has it
  int choice;    // in: the one checked at first; out: the one chosen
};

// WM_INITDIALOG brings the request in lParam, and the static pointer keeps it for the later
// WM_COMMAND. It points into chooseSize's stack frame, so it is valid just while that modal dialog
// runs, one dialog at a time.
INT_PTR CALLBACK sizeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  static SizeRequest* request = nullptr;
  if (message == WM_INITDIALOG) {
    request = reinterpret_cast<SizeRequest*>(lParam);
    char caption[64];
    std::snprintf(caption, sizeof caption, "%d x %d (the plot window)", request->window.width,
                  request->window.height);
    // The first two buttons have blank captions in the template because their sizes are known only
    // now.
    SetDlgItemTextA(dialog, kFirstExportSize, caption);
    std::snprintf(caption, sizeof caption, "%d x %d (as copied)", request->picture.width,
                  request->picture.height);
    SetDlgItemTextA(dialog, kFirstExportSize + 1, caption);
    CheckDlgButton(dialog, kFirstExportSize + request->choice, BST_CHECKED);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  const int id = LOWORD(wParam);
  if (id == IDOK) {
    for (int i = 0; i < kExportSizeCount; ++i) {
      // The choice is written on OK alone; Cancel leaves the request as it came.
      if (IsDlgButtonChecked(dialog, kFirstExportSize + i) == BST_CHECKED) request->choice = i;
    }
    EndDialog(dialog, IDOK);
    return TRUE;
  }
  if (id == IDCANCEL) {
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  return FALSE;
}

// The size chosen in the dialog for a picture of `picture` size, or false when it was cancelled.
bool chooseSize(Shell& shell, Size picture, Size& size) {
  RECT client{};
  GetClientRect(shell.plotWindow, &client);
  // At least 1 by 1, even if the plot window has an empty client area.
  SizeRequest request{{std::max(1, static_cast<int>(client.right - client.left)),
                       std::max(1, static_cast<int>(client.bottom - client.top))},
                      picture,
                      lastChoice};
  if (DialogBoxParamA(shell.instance, kExportSizeDialog, shell.mainWindow, sizeDialogProc,
                      reinterpret_cast<LPARAM>(&request)) != IDOK) {
    return false;
  }
  // Reached after OK only, so a cancelled dialog does not change what is offered next time.
  lastChoice = request.choice;
  // Choices 2 to 4 index kFixedSizes from 0: choice 3 gives entry 1, 1600 x 1200.
  size = request.choice == 0   ? request.window
         : request.choice == 1 ? request.picture
                               : kFixedSizes[request.choice - 2];
  return true;
}

// Whether the name ends in an extension a picture can be written as, in any case.
bool hasPictureExtension(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string extension = name.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == "png" || extension == "svg" || extension == "pdf";
}

void refuseExport(Shell& shell, const std::string& path) {
  const std::string text =
      "The plot could not be written to\n" + path +
      "\nThe name must end in .png, .svg or .pdf, in a folder you may write to.";
  MessageBoxA(shell.mainWindow, text.c_str(), "Export", MB_OK | MB_ICONERROR);
}

}  // namespace

void registerExportSizeDialog() {
  RegisterDialogTemplate(&kSizeDialog);
}

void exportPlot(Workspace&, Shell& shell) {
  shell.fileNameBuffer[0] = '\0';
  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = shell.mainWindow;
  dialog.lpstrFilter =
      "PNG image (*.png)\0*.png\0SVG drawing (*.svg)\0*.svg\0PDF document (*.pdf)\0*.pdf\0";
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = shell.fileNameBuffer;
  dialog.nMaxFile = kFileNameBufferSize;
  dialog.lpstrTitle = "Export the plot";
  dialog.lpstrDefExt = "png";
  dialog.Flags = OFN_OVERWRITEPROMPT;
  if (!GetSaveFileNameA(&dialog)) return;
  const std::string path = shell.fileNameBuffer;
  // Said before the size is asked: no answer there could make the name writable.
  if (!hasPictureExtension(path)) {
    refuseExport(shell, path);
    return;
  }
  // The picture "Copy" records, with its axes titled and its spectra named, for a paper.
  HENHMETAFILE picture = recordTitledPicture(shell.plotWindow);
  Size own{};
  Size size{};
  if (picture != nullptr && GetPictureSize(picture, &own.width, &own.height) &&
      !chooseSize(shell, own, size)) {
    DeleteEnhMetaFile(picture);
    return;
  }
  const bool written =
      picture != nullptr && SavePictureFileA(picture, path.c_str(), size.width, size.height);
  if (picture != nullptr) DeleteEnhMetaFile(picture);
  if (written) return;
  refuseExport(shell, path);
}
