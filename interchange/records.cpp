#include "interchange/records.h"

namespace kelmorra::interchange {

RecordKey KeyOf(const PersonRecord& record)
{
    const PersonEvent& birthday = record.Events[kBirthdayEvent];
    return {record.FirstName.str(), record.Surname.str(), record.Nickname.str(),
            birthday.Enabled ? std::to_string(birthday.Day) + "." + std::to_string(birthday.Month + 1) + "." +
                                   std::to_string(birthday.Year)
                             : "-"};
}

std::vector<std::size_t> FindByKey(const PeopleDatabase& db, const RecordKey& key)
{
    std::vector<std::size_t> found;
    for (std::size_t n = 0; n < db.PersonCount; ++n)
        if (KeyOf(db.Persons[n]) == key)
            found.push_back(n);
    return found;
}

std::vector<ChangeResult> ApplyRecordChanges(PeopleDatabase& db, const std::vector<RecordChange>& changes)
{
    std::vector<ChangeResult> results;
    for (const RecordChange& change : changes) {
        ChangeResult result;
        if (change.kind == RecordChange::Add) {
            const ContactAdd added = AddRecord(db, change.record);
            result.outcome = added.outcome == ContactAdd::Added     ? ChangeResult::Added
                             : added.outcome == ContactAdd::Duplicate ? ChangeResult::Linked
                                                                      : ChangeResult::Full;
            if (result.outcome != ChangeResult::Full)
                result.key = KeyOf(db.Persons[added.record]);
        } else {
            const std::vector<std::size_t> found = FindByKey(db, change.key);
            if (found.size() == 1) {
                PersonRecord& record = db.Persons[found.front()];
                result.outcome = UpdateFromContact(record, change.contact) ? ChangeResult::Updated : ChangeResult::Unchanged;
                result.key = KeyOf(record);
            } else {
                result.outcome = found.empty() ? ChangeResult::Missing : ChangeResult::Ambiguous;
            }
        }
        results.push_back(std::move(result));
    }
    return results;
}

} // namespace kelmorra::interchange
