// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/peoplefile.h"

#include "engine/handover.h"
#include "sync/http.h"
#include "tools/exchange.h"

#include <chrono>
#include <filesystem>

namespace kelmorra::sync {

// Allowing a hand-over means that a Kelmorra running in the folder is no error here: construction
// succeeds and runningProgram() tells the caller which way to go. As in the other methods, a
// ToolError becomes a SyncError with the same message.
PeopleFileWriter::PeopleFileWriter(const SystemPath& file) : m_file(file)
{
    try {
        m_lock = std::make_unique<tool::FolderWriteLock>(file, tool::FolderWriteLock::HandOver::Allow);
    } catch (const tool::ToolError& e) {
        throw SyncError(e.what());
    }
}

// The caller needs `exists` as well as the database: Pull saves a new file even when no change was
// applied to it.
std::unique_ptr<PeopleDatabase> PeopleFileWriter::read(bool& exists) const
{
    exists = std::filesystem::exists(m_file.str());
    try {
        return exists ? tool::ReadPeople(m_file.str()) : tool::NewPeopleDatabase();
    } catch (const tool::ToolError& e) {
        throw SyncError(e.what());
    }
}

void PeopleFileWriter::save(const PeopleDatabase& db) const
{
    try {
        tool::WritePeopleOutput(m_file, db);
    } catch (const tool::ToolError& e) {
        throw SyncError(e.what());
    }
}

std::vector<interchange::ChangeResult> PeopleFileWriter::handOver(const std::vector<interchange::RecordChange>& changes,
                                                                  bool& saved) const
{
    HandOverLine line{"sync-pull", {}};
    // The path is made absolute because the running program may have another working directory.
    line.add("people", std::filesystem::absolute(m_file.str()).string());
    for (const interchange::RecordChange& change : changes)
        line.add("change", interchange::EncodeChange(change));
    HandOverLine reply;
    try {
        reply = tool::HandChangeOver(*m_lock, std::move(line), "nothing was pulled");
    } catch (const tool::ToolError& e) {
        throw SyncError(e.what());
    }
    const std::string there = m_lock->folder() + ": the Kelmorra running in this folder ";
    std::vector<interchange::ChangeResult> results;
    // A result that cannot be decoded is dropped here, which the count below then catches: three
    // changes with two readable results are refused. Results belong to changes by position, so a
    // gap would credit them to the wrong cards.
    for (const std::string& text : reply.values("result"))
        if (const std::optional<interchange::ChangeResult> result = interchange::DecodeResult(text))
            results.push_back(*result);
    const std::optional<std::string> savedField = reply.value("saved");
    if (reply.kind != "done" || results.size() != changes.size() || !savedField)
        throw SyncError(there + "gave an answer this tool does not know");
    saved = *savedField != "no";
    // A message raises even though the results are complete, so Pull stops before it saves its
    // state.
    if (const std::optional<std::string> message = reply.value("message"))
        throw SyncError(m_file.str() + ": not saved by the running program: " + *message);
    return results;
}

} // namespace kelmorra::sync
