#pragma once
// A transaction held for a scope: begun when made, committed by commit(),
// rolled back when it goes out of scope uncommitted (an exception included).

#include "platform/db.h"

namespace db {

class Transaction {
public:
    explicit Transaction(Connection& connection); // throws Error
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit(); // throws Error

private:
    Connection& m_connection;
    bool m_done = false;
};

} // namespace db
