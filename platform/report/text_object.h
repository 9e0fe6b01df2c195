#pragma once

#include "platform/report/evaluator.h"
#include "platform/report/report_object.h"
#include "platform/report/text_template.h"

namespace report {

// A text object (the original engine's memo): literal text with bracketed
// expressions, a display format applied to each bracketed value, alignment,
// font, colour, word wrap, and optional stretching of its band to fit the text.
class TextObject : public ReportObject
{
public:
    explicit TextObject(const QString &className = QStringLiteral("text"));

    [[nodiscard]] const QString &text() const { return m_text; }
    [[nodiscard]] const TextTemplate &textTemplate() const { return m_template; }
    void setText(const QString &text); // throws report::Error for a bad expression
    [[nodiscard]] const FontSpec &font() const { return m_font; }
    void setFont(const FontSpec &font) { m_font = font; }
    [[nodiscard]] const QString &displayFormat() const { return m_format; }

    [[nodiscard]] QVariant property(const QString &name) const override;
    bool setProperty(const QString &name, const QVariant &value) override;
    [[nodiscard]] QStringList propertyNames() const override;
    void setContent(const QString &content) override;
    [[nodiscard]] QString content() const override { return m_text; }

    void prepare(const Evaluator &evaluator, PreparedReport &prepared, PreparedObject &out) const override;
    [[nodiscard]] double requiredHeight(const PreparedReport &prepared, const PreparedObject &out) const override;
    [[nodiscard]] bool stretches() const override { return m_stretch; }

    // Height in millimetres that text needs at this width with this font.
    [[nodiscard]] static double textHeight(const QString &text, const FontSpec &font, double width, bool wordWrap);
    // Width in millimetres a cell needs to show text on one line, its
    // insets included.
    [[nodiscard]] static double textWidth(const QString &text, const FontSpec &font);

private:
    // The object's font, made smaller when a piece of text that cannot wrap
    // is wider than the object.
    [[nodiscard]] FontSpec fittingFont(const QString &text, double width) const;

    QString m_text;
    TextTemplate m_template;
    FontSpec m_font;
    QColor m_color = Qt::black;
    QString m_format;
    HAlign m_hAlign = HAlign::Left;
    VAlign m_vAlign = VAlign::Top;
    bool m_wordWrap = true;
    bool m_stretch = false;
};

} // namespace report
