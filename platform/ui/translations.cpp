#include "platform/ui/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <utility>

namespace ui {

namespace {

// Texts Qt 6 moved to a context the installed Russian translation does not
// have yet: the file dialog's type column would read "Folder".
class MovedTexts : public QTranslator
{
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return QString();
        static const std::pair<const char *, const char *> texts[] = {
            {"Folder", "Папка"}, {"Drive", "Диск"}, {"File", "Файл"}, {"%1 File", "Файл %1"}};
        for (const auto &[source, russian] : texts) {
            if (qstrcmp(sourceText, source) == 0)
                return QString::fromUtf8(russian);
        }
        return QString();
    }
};

} // namespace

bool installRussianTranslations()
{
    static QTranslator *installed = nullptr;
    if (installed)
        return true;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    // Installed last, asked first; what it does not know goes on to Qt's own.
    QCoreApplication::installTranslator(new MovedTexts(QCoreApplication::instance()));
    installed = translator;
    return true;
}

} // namespace ui
