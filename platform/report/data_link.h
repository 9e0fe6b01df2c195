#pragma once

#include "platform/report/band_source.h"
#include "platform/report/component.h"

namespace report {

// A report data set over a data set that lives elsewhere: another component
// of the module ("Query1") or a data set of another window by qualified name
// ("SQLListForm.ListQ"), found through the module's data-set resolver when
// it is first used.
class DataLink final : public Component, public BandSource
{
public:
    explicit DataLink(Module *module);

    [[nodiscard]] const QString &target() const { return m_target; }
    void setTarget(const QString &target) { m_target = target; }
    // The linked data set, or null when it cannot be found.
    [[nodiscard]] BandSource *resolve() const;

    void open(const Evaluator &context) override;
    void first() override;
    void next() override;
    [[nodiscard]] bool eof() const override;
    [[nodiscard]] QStringList fieldNames() const override;
    bool fieldValue(const QString &name, QVariant &value) const override;

private:
    QString m_target;
};

} // namespace report
