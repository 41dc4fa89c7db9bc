#pragma once

#include "connection.h"

#include <QString>
#include <memory>
#include <optional>
#include <thread>

namespace tv {

// Counts the rows of a table on a handle and a thread of their own, beside whatever the
// connection that asked reads meanwhile: the first list of a large catalogue and the total
// shown beside it then take the longer of the two reads, not both in turn (a tenth of a second
// at a million files). Destroying it waits for the count.
class CountApart {
public:
    CountApart(const DbConnection::CompanionOpening& opening, const QString& table);
    ~CountApart();
    CountApart(const CountApart&) = delete;
    CountApart& operator=(const CountApart&) = delete;

    bool Finished() const;
    // Once Finished(): the number of rows, or none when the handle did not open or the count
    // failed (the asking connection then counts, where a failure is noted and reported).
    std::optional<qint64> Result() const;

private:
    struct State;
    std::shared_ptr<State> state_;
    std::thread thread_;
};

} // namespace tv
