// Writes the main window's GUI layout: builds the elements on a headless
// engine, lets the engine serialise them (so every attribute its reader
// expects is present) and stores the result as UTF-16 LE with a byte-order
// mark, which the engine's reader decodes (the Japanese captions survive).
//
// Usage: velmo_make_gui_layout <output file>

#include <irrlicht.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using irr::core::recti;
using namespace irr::gui;

namespace {

// Toolbar window geometry: three columns of 36 x 36 icon buttons.
constexpr int kButton = 36;
constexpr int kGap = 4;
constexpr int kToolbarWidth = 3 * kButton + 4 * kGap;
constexpr int kLabelHeight = 16;

struct Builder {
    IGUIEnvironment* env;

    IGUIStaticText* label(const wchar_t* text, const recti& at, IGUIElement* parent)
    {
        IGUIStaticText* t = env->addStaticText(text, at, false, false, parent, -1, false);
        t->setTextAlignment(EGUIA_UPPERLEFT, EGUIA_CENTER);
        return t;
    }

    IGUIButton* iconButton(int id, int column, int top, IGUIElement* parent)
    {
        const int left = kGap + column * (kButton + kGap);
        IGUIButton* b = env->addButton(recti(left, top, left + kButton, top + kButton), parent, id);
        b->setIsPushButton(true);
        b->setUseAlphaChannel(true);
        b->setDrawBorder(true);
        return b;
    }

    //! A row of icon buttons under a caption; returns the top of what follows.
    int buttonRow(const wchar_t* caption, int top, IGUIElement* parent, const std::vector<int>& buttons)
    {
        label(caption, recti(kGap, top, kToolbarWidth - kGap, top + kLabelHeight), parent);
        top += kLabelHeight + 2;
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            const int row = static_cast<int>(i) / 3;
            iconButton(buttons[i], static_cast<int>(i) % 3, top + row * (kButton + kGap), parent);
        }
        const int rows = (static_cast<int>(buttons.size()) + 2) / 3;
        return top + rows * (kButton + kGap) + 2;
    }

    int listBox(const wchar_t* caption, int id, int top, int height, IGUIElement* parent)
    {
        label(caption, recti(kGap, top, kToolbarWidth - kGap, top + kLabelHeight), parent);
        top += kLabelHeight + 2;
        env->addListBox(recti(kGap, top, kToolbarWidth - kGap, top + height), parent, id, true);
        return top + height + kGap;
    }

    void toolbar()
    {
        IGUIWindow* w = env->addWindow(recti(0, 0, kToolbarWidth, 640), false, L"ツールバー", nullptr, 5005);
        w->setDraggable(false);
        w->getCloseButton()->setVisible(false);
        w->getMinimizeButton()->setVisible(false);
        w->getMaximizeButton()->setVisible(false);
        int top = 22;
        // Button tooltips are set by the program (the layout format has no place for them).
        top = buttonRow(L"編集対象", top, w, {500, 501, 502, 900, 901, 902, 505});
        top = buttonRow(L"ツール", top, w, {904, 905, 907});
        top = buttonRow(L"表示", top, w, {313, 314, 315});
        top = listBox(L"シンボル", 451, top, 150, w);
        top = listBox(L"画像", 600, top, 150, w);
        w->setRelativePosition(recti(0, 0, kToolbarWidth, top));
    }

    //! A hidden dialog window without close button, its rows of label and
    //! field, and the three buttons Close, Apply, Apply and close.
    struct Field {
        const wchar_t* caption;
        int id;
        bool combo;
    };
    //! A field holds a number ("-1000000.5"): longer text, typed or pasted,
    //! is not taken, so no field grows without bound.
    static constexpr irr::u32 maxFieldCharacters = 32;

    void dialog(int id, const wchar_t* title, const std::vector<Field>& fields)
    {
        constexpr int width = 330;
        constexpr int rowHeight = 26;
        const int height = 30 + static_cast<int>(fields.size()) * rowHeight + 40;
        IGUIWindow* w = env->addWindow(recti(0, 0, width, height), false, title, nullptr, id);
        w->setDraggable(false);
        w->getCloseButton()->setVisible(false);
        w->getMinimizeButton()->setVisible(false);
        w->getMaximizeButton()->setVisible(false);
        int top = 30;
        for (const Field& f : fields) {
            label(f.caption, recti(10, top, 90, top + 22), w);
            const recti at(95, top, width - 10, top + 22);
            if (f.combo)
                env->addComboBox(at, w, f.id);
            else
                env->addEditBox(L"", at, true, w, f.id)->setMax(maxFieldCharacters);
            top += rowHeight;
        }
        top += 6;
        const wchar_t* captions[] = {L"閉じる", L"適用", L"適用して閉じる"};
        const int widths[] = {80, 80, 130};
        int left = width - 10 - (widths[0] + widths[1] + widths[2] + 2 * 6);
        for (int i = 0; i < 3; ++i) {
            env->addButton(recti(left, top, left + widths[i], top + 26), w, id + 1 + i, captions[i]);
            left += widths[i] + 6;
        }
        w->setVisible(false);
    }
};

//! Irrlicht writes wide text as wchar_t (UTF-32 here); turns it into UTF-16 LE.
std::string toUtf16Le(const std::u32string& text)
{
    std::string out = "\xff\xfe";
    const auto unit = [&out](unsigned u) {
        out.push_back(static_cast<char>(u & 0xff));
        out.push_back(static_cast<char>(u >> 8));
    };
    for (char32_t c : text) {
        if (c == 0xfeff)
            continue; // the engine's own byte-order mark
        if (c >= 0x10000) {
            c -= 0x10000;
            unit(0xd800 + (c >> 10));
            unit(0xdc00 + (c & 0x3ff));
        } else {
            unit(c);
        }
    }
    return out;
}

//! A button without image is written with the texture name "0", which the
//! reader would try to load as a file: write no name instead.
void clearNullTextureNames(std::u32string& text)
{
    for (const std::u32string name : {U"Image", U"PressedImage"}) {
        const std::u32string written = U"<texture name=\"" + name + U"\" value=\"0\" />";
        const std::u32string wanted = U"<texture name=\"" + name + U"\" value=\"\" />";
        for (std::size_t at = text.find(written); at != std::u32string::npos; at = text.find(written, at))
            text.replace(at, written.size(), wanted);
    }
}

//! Drops the environment's own attribute block (skin and screen rectangle of
//! the generating device): the layout only adds elements.
bool dropEnvironmentAttributes(std::u32string& text)
{
    const std::u32string open = U"<attributes>";
    const std::u32string close = U"</attributes>";
    const std::size_t env = text.find(U"<irr_gui>");
    const std::size_t element = text.find(U"<element", env);
    const std::size_t begin = text.find(open, env);
    if (env == std::u32string::npos || begin == std::u32string::npos || begin > element)
        return env != std::u32string::npos;
    const std::size_t end = text.find(close, begin);
    if (end == std::u32string::npos)
        return false;
    text.erase(begin, end + close.size() - begin);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
        return 2;
    }
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL, irr::core::dimension2du(1280, 1024));
    if (!device) {
        std::fprintf(stderr, "no engine device\n");
        return 1;
    }
    device->getLogger()->setLogLevel(irr::ELL_ERROR);
    IGUIEnvironment* env = device->getGUIEnvironment();
    Builder builder{env};
    builder.toolbar();
    builder.dialog(7300, L"カンバスの設定",
                   {{L"元画像", 7310, true}, {L"先画像", 7311, true}, {L"幅 (px)", 7312, false},
                    {L"高さ (px)", 7313, false}});
    builder.dialog(7400, L"点の設定", {{L"X (px)", 7411, false}, {L"Y (px)", 7412, false}, {L"シンボル", 7410, true}});
    builder.dialog(7500, L"グリッド線の設定", {{L"X (px)", 7511, false}, {L"Y (px)", 7512, false}});

    const std::string scratch = std::string(argv[1]) + ".utf32";
    const bool saved = env->saveGUI(scratch.c_str());
    device->drop();
    if (!saved) {
        std::fprintf(stderr, "cannot write %s\n", scratch.c_str());
        return 1;
    }
    std::ifstream in(scratch, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::remove(scratch.c_str());
    static_assert(sizeof(wchar_t) == 4, "the engine writes wchar_t text");
    std::u32string text(bytes.size() / 4, U'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char32_t>(static_cast<unsigned char>(bytes[4 * i]) |
                                        static_cast<unsigned char>(bytes[4 * i + 1]) << 8 |
                                        static_cast<unsigned char>(bytes[4 * i + 2]) << 16 |
                                        static_cast<unsigned char>(bytes[4 * i + 3]) << 24);
    if (!dropEnvironmentAttributes(text)) {
        std::fprintf(stderr, "unexpected layout text\n");
        return 1;
    }
    clearNullTextureNames(text);
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << toUtf16Le(text);
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
