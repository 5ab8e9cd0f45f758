// The window's font and background colour: the dialogs that choose them and
// their saved form in the registry.
#include "winhost/VokMainWindow.h"

#include "winhost/SettingsKey.h"

#include <commdlg.h>

#include <cstdio>
#include <cstring>

namespace {

// Lets the user pick the font, the text colour and the background, and keeps them as the text
// settings "Font" and "Color". Loading parses the text into fontDescription_, textColor_ and
// backgroundColor_ and creates the GDI objects from them. The choose commands replace those
// objects and enable the save command in the system menu; saving writes the same fields back and
// greys it. A null font_ means that the system's fixed font is in use.
constexpr const char* FontWriteFormat = "(%d,%d,%d),%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,\"%s\"";
// The face name is read into a buffer as large as the whole text, so that no
// stored text can overrun the description's 32 bytes.
constexpr const char* FontReadFormat =
    "(%d,%d,%d),%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,\"%299[^\"]\"";
// The 299 in FontReadFormat is this size less the terminator, so the two have to change together.
constexpr DWORD FontTextSize = 300;
constexpr DWORD ColorTextSize = 100;

// A stored number out of range wraps instead of failing: 256 becomes 0 and -1 becomes 255.
BYTE LowByte(int value) { return static_cast<BYTE>(value & 0xFF); }

} // namespace

void VokMainWindow::LoadFontSetting() {
    char text[FontTextSize];
    if (!ReadSetting("Font", text, sizeof text))
        return;
    int red, green, blue, height, width, escapement, orientation, weight;
    int italic, underline, strikeOut, charSet, outPrecision, clipPrecision, quality, pitch;
    char face[FontTextSize];
    // The 17 conversions are three colour parts, thirteen font numbers and the face name. Nothing
    // is stored in the window until all have succeeded, so a damaged setting leaves the current
    // font and colour alone. An empty face name does not match either and refuses the whole text.
    if (sscanf(text, FontReadFormat, &red, &green, &blue, &height, &width, &escapement,
               &orientation, &weight, &italic, &underline, &strikeOut, &charSet, &outPrecision,
               &clipPrecision, &quality, &pitch, face) != 17)
        return;
    textColor_ = RGB(LowByte(red), LowByte(green), LowByte(blue));
    LOGFONTA description = {};
    description.lfHeight = height;
    description.lfWidth = width;
    description.lfEscapement = escapement;
    description.lfOrientation = orientation;
    description.lfWeight = weight;
    description.lfItalic = LowByte(italic);
    description.lfUnderline = LowByte(underline);
    description.lfStrikeOut = LowByte(strikeOut);
    description.lfCharSet = LowByte(charSet);
    description.lfOutPrecision = LowByte(outPrecision);
    description.lfClipPrecision = LowByte(clipPrecision);
    description.lfQuality = LowByte(quality);
    description.lfPitchAndFamily = LowByte(pitch);
    snprintf(description.lfFaceName, sizeof description.lfFaceName, "%s", face);
    fontDescription_ = description;
    // Any earlier font_ is overwritten without being deleted, so this has to run before the window
    // holds a font.
    font_ = CreateFontIndirectA(&fontDescription_);
}

void VokMainWindow::SetClassBackground(HBRUSH brush) {
    if (window_)
        SetClassLongPtrA(window_, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(brush));
}

void VokMainWindow::LoadColorSetting() {
    char text[ColorTextSize];
    int red = 255, green = 255, blue = 255;
    if (!ReadSetting("Color", text, sizeof text) ||
        sscanf(text, "(%d,%d,%d)", &red, &green, &blue) != 3) {
        // sscanf may have stored some parts before it failed: "(10,20" leaves red 10 and green 20.
        // All three go back to white together.
        red = green = blue = 255;
    }
    backgroundColor_ = RGB(LowByte(red), LowByte(green), LowByte(blue));
    backgroundBrush_ = CreateSolidBrush(backgroundColor_);
    if (backgroundBrush_)
        SetClassBackground(backgroundBrush_);
}

void VokMainWindow::EnableSaveSettings(bool enable) {
    EnableMenuItem(GetSystemMenu(window_, FALSE), SaveSettingsCommandId,
                   MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
}

void VokMainWindow::ChooseFontCommand() {
    CHOOSEFONTA choice = {};
    choice.lStructSize = sizeof choice;
    choice.hwndOwner = window_;
    choice.lpLogFont = &fontDescription_;
    choice.rgbColors = textColor_;
    // The grid gives each character the same cell width, hence only fixed-pitch fonts. CF_EFFECTS
    // is what makes the dialog offer the text colour in rgbColors.
    choice.Flags = CF_SCREENFONTS | CF_FIXEDPITCHONLY | CF_EFFECTS | CF_FORCEFONTEXIST;
    if (font_)
        choice.Flags |= CF_INITTOLOGFONTSTRUCT;
    if (!ChooseFontA(&choice))
        return;

    // A caret keeps the size it was created with, so the old one is destroyed here and a new one
    // made after the new cell is measured.
    bool focused = GetFocus() == window_;
    if (focused) {
        HideCaret(window_);
        DestroyCaret();
    }
    InvalidateRect(window_, nullptr, TRUE);
    RECT outer;
    GetWindowRect(window_, &outer);
    int32_t notedWidth = outer.right - outer.left + 1;
    int32_t notedHeight = outer.bottom - outer.top + 1;
    // Has to be taken before MeasureFont changes the cell size, as the comparison below asks
    // whether the window was full under the old font.
    SIZE oldFull = FullWindowSize();

    // Deleting works because no device context still holds the font: Paint and MeasureFont select
    // the previous object back before they finish.
    if (font_)
        DeleteObject(font_);
    font_ = CreateFontIndirectA(&fontDescription_);
    textColor_ = choice.rgbColors;
    MeasureFont();
    EnableSaveSettings(true);

    SIZE newFull = FullWindowSize();
    // A window that showed the whole grid goes on showing it. If the full size grows from 660 by
    // 400 to 820 by 500, a window of 660 by 400 grows with it, while one of 500 by 300 stays as it
    // is. The extra 1 in the noted sizes lets a window one pixel short count as full.
    if (notedWidth >= oldFull.cx && notedHeight >= oldFull.cy) {
        ResizeKeepingCorner(newFull.cx, newFull.cy);
    } else {
        // A window the user made smaller keeps its size, within the grid's.
        int32_t width = outer.right - outer.left;
        int32_t height = outer.bottom - outer.top;
        ResizeKeepingCorner(width < newFull.cx ? width : newFull.cx,
                            height < newFull.cy ? height : newFull.cy);
    }
    // The window may have kept its size while the cell changed, and then the number of visible
    // rows and columns differs all the same.
    UpdateScrollRanges();
    if (focused) {
        CreateCaret(window_, nullptr, characterWidth_, characterHeight_);
        PutCaret();
        ShowCaret(window_);
    }
}

void VokMainWindow::ChooseBackgroundCommand() {
    // These colours live as long as the dialog; the next one starts with sixteen white ones again.
    COLORREF custom[16];
    for (COLORREF& color : custom)
        color = RGB(255, 255, 255);
    CHOOSECOLORA choice = {};
    choice.lStructSize = sizeof choice;
    choice.hwndOwner = window_;
    choice.rgbResult = backgroundColor_;
    choice.lpCustColors = custom;
    choice.Flags = CC_RGBINIT | CC_PREVENTFULLOPEN;
    if (!ChooseColorA(&choice))
        return;
    backgroundColor_ = choice.rgbResult;
    HBRUSH old = backgroundBrush_;
    backgroundBrush_ = CreateSolidBrush(backgroundColor_);
    // The class holds the new brush before the old one goes.
    SetClassBackground(backgroundBrush_ ? backgroundBrush_
                                        : static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    if (old)
        DeleteObject(old);
    // Erasing has to be asked for, because the background is painted by the class brush and Paint
    // draws nothing but text.
    InvalidateRect(window_, nullptr, TRUE);
    EnableSaveSettings(true);
}

void VokMainWindow::SaveSettingsCommand() {
    if (font_) {
        char text[FontTextSize + 64];
        const LOGFONTA& f = fontDescription_;
        // The order of the values must match FontReadFormat and the variables LoadFontSetting
        // reads into.
        snprintf(text, sizeof text, FontWriteFormat, GetRValue(textColor_), GetGValue(textColor_),
                 GetBValue(textColor_), static_cast<int>(f.lfHeight), static_cast<int>(f.lfWidth),
                 static_cast<int>(f.lfEscapement), static_cast<int>(f.lfOrientation),
                 static_cast<int>(f.lfWeight), f.lfItalic, f.lfUnderline, f.lfStrikeOut,
                 f.lfCharSet, f.lfOutPrecision, f.lfClipPrecision, f.lfQuality, f.lfPitchAndFamily,
                 f.lfFaceName);
        WriteSetting("Font", text);
    } else {
        WriteSetting("Font", nullptr);
    }
    if (backgroundBrush_) {
        char text[ColorTextSize];
        snprintf(text, sizeof text, "(%d,%d,%d)", GetRValue(backgroundColor_),
                 GetGValue(backgroundColor_), GetBValue(backgroundColor_));
        WriteSetting("Color", text);
    } else {
        WriteSetting("Color", nullptr);
    }
    EnableSaveSettings(false);
}
