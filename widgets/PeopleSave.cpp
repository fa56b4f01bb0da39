#include "widgets/PeopleSave.h"

#include "engine/people.h"
#include "engine/settings.h"
#include "widgets/ErrorBox.h"
#include "widgets/QtText.h"

bool SavePeopleFromWindows(const std::function<void()>& beforeSave, bool mayAsk)
{
    if (kelmorra::PeopleLoadFailed()) {
        if (!mayAsk)
            return false;
        const QString question = QStringLiteral("Súbor osôb „%1“ sa pri spustení nepodarilo načítať celý. Uložením ho "
                                                "nahradíte tým, čo sa načítalo. Pokračovať?")
                                     .arg(ToQString(kelmorra::FailedPeopleFile()));
        if (ErrorBox::Ask(question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
            return false;
    }
    if (beforeSave)
        beforeSave();
    kelmorra::SavePeopleFile(kelmorra::Settings.PeopleFile.view());
    return true;
}
