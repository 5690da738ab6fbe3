#pragma once

class QObject;

// Blocks until every job owned by owner has ended, including an earlier one that
// reported its result and is still winding down.
void wait_for_workers(const QObject* owner);
