// Random bytes for the word-processor template reader and the fill over a
// fixed set of components: a refusal or a filled package, never a crash, an
// overrun or a hang. The first byte picks the format the name claims.
#include "reports/exchange/doc_template.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

// Three records in "ListQ", a memo of two lines, a value holding a
// placeholder of its own, and the markers for everything else.
class FixedData : public reports::TTemplateData
{
public:
    QString Value(const QString &Placeholder) override
    {
        if (Placeholder == QLatin1String("CardQ.COMMENT"))
            return QStringLiteral("первая\nвторая\r\nтретья\x01");
        if (Placeholder == QLatin1String("CardQ.TRAP"))
            return QStringLiteral("(_CardQ.TRAP)(_#ListQ.X)");
        if (Placeholder.startsWith(QLatin1String("ListQ.")))
            return m_record < 0 ? QStringLiteral(" ") : QString::number(m_record) + Placeholder;
        if (!Placeholder.contains(QLatin1Char('.')))
            return QStringLiteral("FieldMissed");
        return QStringLiteral("Undefined(%1)").arg(Placeholder.left(int(Placeholder.indexOf(QLatin1Char('.')))));
    }
    bool ForEachRecord(const QString &Name, const std::function<void()> &Fill) override
    {
        if (Name != QLatin1String("ListQ"))
            return false;
        for (m_record = 0; m_record < 3; ++m_record)
            Fill();
        m_record = -1;
        return true;
    }

private:
    int m_record = -1;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QString name = data[0] & 1 ? QStringLiteral("t.docx") : QStringLiteral("t.odt");
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    reports::TDocTemplate document;
    QString error;
    if (document.Load(bytes, name, &error)) {
        FixedData fixed;
        document.Fill(fixed);
        for (const QString &part : document.Parts())
            (void)document.Part(part);
        (void)document.Save(&error);
    }
    return 0;
}
