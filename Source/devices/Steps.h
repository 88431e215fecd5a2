// The device bridges' step engine: a bridge's work is tables of rows, each
// row found by its id (a lane's state, a lane action, an operation, a reply
// code) and run. Two row shapes serve every family:
// - a step (XxStepRow): the state that sends, what it sends, the state that
//   then waits for the reply (0: none), the state after the reply, the state
//   a re-send goes back to, and what the reply does (the family's effect);
//   a lane in the send state sends, a lane in the wait state reads;
// - a handler (XxHandlerRow): the id and the function that runs for it on
//   the bridge with one value.
// A table is a plain array of rows in the family's file; the look-ups take
// the first row that answers, so a table's order is its precedence.
#pragma once

#include <span>
#include <type_traits>
#include <utility>

namespace devices {

// The number an id stands for: an enum's value, an int as it is.
template <typename Id> constexpr int StepNumber(Id id)
{
    if constexpr (std::is_enum_v<Id>)
        return static_cast<int>(id);
    else
        return id;
}

template <typename Id, typename Send, typename Effect> struct XxStepRow {
    Id id;     // the state (or action) in which the row sends
    Send send; // what it sends (and what answers it)
    Id wait;   // the state that waits for the answer; 0: the next state follows the send
    Id next;   // the state after the answer
    Id retry;  // the state a re-send goes back to
    Effect effect;
};

template <typename Id, typename Owner, typename Value> struct XxHandlerRow {
    Id id;
    void (*run)(Owner& owner, Value value);
};

// The row of table whose id is id; nullptr when none is.
template <typename Row> const Row* FindRow(std::span<const Row> table, int id)
{
    for (const Row& row : table)
        if (StepNumber(row.id) == id)
            return &row;
    return nullptr;
}

// A lane's step in a state: the row that sends in it, or the row whose
// answer it waits for (waiting).
template <typename Row> struct XxFoundStep {
    const Row* row = nullptr;
    bool waiting = false;
};

template <typename Row> XxFoundStep<Row> FindStep(std::span<const Row> table, int state)
{
    for (const Row& row : table) {
        if (StepNumber(row.id) == state)
            return {&row, false};
        if (StepNumber(row.wait) != 0 && StepNumber(row.wait) == state)
            return {&row, true};
    }
    return {};
}

// Runs the step of a lane in state: send(row) or wait(row) as the state is
// the row's send or its wait; none() when no row of table holds the state.
template <typename Row, typename Send, typename Wait, typename None>
void RunStep(std::span<const Row> table, int state, Send send, Wait wait, None none)
{
    const XxFoundStep<Row> found = FindStep(table, state);
    if (!found.row)
        none();
    else if (found.waiting)
        wait(*found.row);
    else
        send(*found.row);
}

// Runs the handler of table whose id is id on owner with value (a
// reference stays one, so the handler may answer through it): false when no
// row is the id's.
template <typename Row, typename Owner, typename Value>
bool RunRow(std::span<const Row> table, int id, Owner& owner, Value&& value)
{
    const Row* row = FindRow(table, id);
    if (!row)
        return false;
    row->run(owner, std::forward<Value>(value));
    return true;
}

} // namespace devices
