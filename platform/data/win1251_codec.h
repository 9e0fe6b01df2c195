#pragma once

#include <QTextCodec>

// The connection's WIN1251 text through the one Windows-1251 table of core,
// so that the database, the script engine and the files agree byte for byte
// (the undefined 0x98 comes back as itself; a character 1251 lacks is one
// "?", a surrogate pair included).
namespace data {

class Win1251Codec : public QTextCodec
{
public:
    // Qt owns the codecs it knows of: the one instance lives to the end.
    [[nodiscard]] static Win1251Codec &instance();

    [[nodiscard]] QByteArray name() const override;
    [[nodiscard]] int mibEnum() const override;

protected:
    QString convertToUnicode(const char *in, int length, ConverterState *state) const override;
    QByteArray convertFromUnicode(const QChar *in, int length, ConverterState *state) const override;

private:
    Win1251Codec() = default;
};

} // namespace data
