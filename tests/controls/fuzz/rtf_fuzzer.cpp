// Any bytes through the RTF reader, and what it read through the writer and
// back: bounded, never a crash.
#include "controls/rtf_document.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QTextDocument document;
    controls::readRtf(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)), document);
    QTextDocument again;
    controls::readRtf(controls::writeRtf(document), again);
    return 0;
}
