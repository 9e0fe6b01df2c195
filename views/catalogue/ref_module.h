#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <utility>
#include <vector>

namespace controls {
class TobContext;
}

namespace views {

class TCatalogueList;
class TKivSQLList;

// The reference catalogue ("RefModule"): the small reference lists read
// from the program's compiled-in definition, kept by component name, the
// marked ones registered with the reference collector in the definition's
// order, and the catalogue's own parameter contexts ("RefModule.DebetAnlC").
// Made once at start-up; freed before the application object.
class TRefModule : public QObject
{
    Q_OBJECT

public:
    // Reads the compiled-in definition. throws TCatalogueError on a bad
    // definition and the collector's duplicate error on a name registered
    // already: the program does not start then.
    explicit TRefModule(QObject *parent = nullptr);
    // From another definition text (tests, tools).
    TRefModule(const QString &definition, const QString &source, QObject *parent = nullptr);
    // A subsystem's own catalogue beside the program's (the asset
    // references): registered with the collector alike, but never the
    // program's RefModule, so FindCatalogueList does not see its lists.
    struct Additional
    {
        QString objectName;
    };
    TRefModule(const Additional &additional, const QString &definition, const QString &source,
               QObject *parent = nullptr);
    ~TRefModule() override;

    // By component name, any letter case; null when none.
    [[nodiscard]] TKivSQLList *FindList(const QString &componentName) const;
    [[nodiscard]] TCatalogueList *FindCatalogueEntry(const QString &componentName) const;
    [[nodiscard]] const std::vector<TCatalogueList *> &Lists() const { return m_lists; }
    // The reference names registered, in registration order.
    [[nodiscard]] QStringList RegisteredNames() const;
    [[nodiscard]] controls::TobContext *DebetAnlC() const;
    [[nodiscard]] controls::TobContext *CreditAnlC() const;

    // The select with its values bound; Accept := exactly one row, and then
    // Val := its first field as text (otherwise Val stays). throws data::Error
    void GetQueryResultString(const QString &SQL, const std::vector<std::pair<QString, QVariant>> &Bindings,
                              QString &Val, bool &Accept) const;
    // Code 0: Val "Нет", Accept True and true; otherwise false, nothing changed.
    static bool IsZeroCode(int cdVal, QString &Val, bool &Accept);
    // The choice of the client-documents list with the caller's context.
    void ClientDocsInputValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context);

private:
    void load(const QString &definition, const QString &source, bool programCatalogue);

    std::vector<TCatalogueList *> m_lists; // children
};

// The catalogue made at start-up; null before and after.
extern TRefModule *RefModule;

// A catalogue list by component name ("StaffPostL"); null when none.
[[nodiscard]] TKivSQLList *FindCatalogueList(const QString &componentName);
// Opens a catalogue list from a menu with the given window parameters:
// modal (the window goes when closed) or modeless. An unknown name says
// "Неизвестный справочник.".
void ShowCatalogueList(const QString &componentName, bool modal, const QVariantMap &params);

} // namespace views
