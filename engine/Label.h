// Text nodes: a bitmap-font label (glyphs cut from the font's page textures) and a TrueType
// label the front end rasterises (measured here with FreeType). Both default to anchor (0.5, 0.5).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Node.h"

namespace tvo {

class Texture2D;
struct BMFontConfig;

enum class TextAlignment { Left, Center, Right };

class LabelBMFont : public Node {
public:
    LabelBMFont();
    ~LabelBMFont() override;
    // A font file that is missing or does not parse gives an empty label, logged.
    [[nodiscard]] static LabelBMFont* create(const std::string& text, const std::string& fntFile);
    [[nodiscard]] static LabelBMFont* create(const std::string& text, const std::string& fntFile, float width,
                                             TextAlignment alignment);
    using Node::init;  // adds an overload beside Node's virtual one instead of hiding it
    [[nodiscard]] bool init(const std::string& text, const std::string& fntFile, float width = 0,
                            TextAlignment alignment = TextAlignment::Left);

    void setString(const std::string& text);
    const std::string& getString() const { return m_text; }
    const std::string& getFntFile() const { return m_fntFile; }
    void setAlignment(TextAlignment alignment);
    void setWidth(float width);

    struct Glyph {
        Rect local;       // where it is drawn, in label space (points)
        Rect texRect;     // source in the page texture (points)
        Texture2D* page;  // owned by the texture cache entry held in m_pages
    };
    const std::vector<Glyph>& glyphs() const { return m_glyphs; }

    void draw(DrawList& list, const AffineTransform& nodeToWorld, uint8_t displayedOpacity) override;

private:
    void layout();

    std::string m_text;
    std::string m_fntFile;
    std::shared_ptr<const BMFontConfig> m_config;
    std::vector<Texture2D*> m_pages;  // retained
    std::vector<Glyph> m_glyphs;
    float m_width = 0;
    TextAlignment m_alignment = TextAlignment::Left;
};

class LabelTTF : public Node {
public:
    LabelTTF();
    [[nodiscard]] static LabelTTF* create();
    [[nodiscard]] static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize);
    // Fixed dimensions (a zero height grows with the text); text aligned inside horizontally.
    [[nodiscard]] static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize,
                                          const Size& dimensions, TextAlignment hAlign);
    [[nodiscard]] bool init() override;
    [[nodiscard]] bool init(const std::string& text, const std::string& fontName, float fontSize,
                            const Size& dimensions = Size(), TextAlignment hAlign = TextAlignment::Center);

    void setString(const std::string& text);
    const std::string& getString() const { return m_text; }
    void setFontSize(float size);
    float getFontSize() const { return m_fontSize; }
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return m_fontName; }
    // The file the font name resolved to.
    const std::string& getFontPath() const { return m_fontPath; }
    void setDimensions(const Size& dimensions);
    const Size& getDimensions() const { return m_dimensions; }
    void setHorizontalAlignment(TextAlignment alignment) { m_hAlign = alignment; }
    TextAlignment getHorizontalAlignment() const { return m_hAlign; }

    void draw(DrawList& list, const AffineTransform& nodeToWorld, uint8_t displayedOpacity) override;

private:
    void measure();

    std::string m_text;
    std::string m_fontName;
    std::string m_fontPath;
    float m_fontSize = 12;
    Size m_dimensions;
    TextAlignment m_hAlign = TextAlignment::Center;
};

}  // namespace tvo
