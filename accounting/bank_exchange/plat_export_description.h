#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace accounting {

// One field line of a description: the result field (or "$", or a literal
// text), its width in the file and its option text (a display format, or
// the MEMO separators' switches).
struct ExportFieldLine
{
    QString name;
    int width = 0; // 0..255
    QString options;
};

// The description file of a payment-order export: where the file goes, its
// code page, the query and the field lines, read strictly: any line it cannot
// take refuses the whole file, naming the line.
struct PlatExportDescription
{
    static constexpr int kMaxFields = 100;
    static constexpr int kMaxWidth = 255;
    static constexpr int kMaxText = 255;
    static constexpr qsizetype kMaxBytes = 1024 * 1024;

    QString outputPath;
    QString codePage;
    QString sql;
    QList<ExportFieldLine> fields;

    // The values are written in 866 unless the code-page word is "WIN" in
    // any case; a missing word converts.
    [[nodiscard]] bool toDos() const;

    // bytes: the file in Windows-1251; fileName names it in the refusals.
    // On failure error holds "Описание выгрузки <файл>, строка N: …".
    [[nodiscard]] static std::optional<PlatExportDescription> parse(QByteArrayView bytes, const QString &fileName,
                                                                    QString &error);
};

} // namespace accounting
