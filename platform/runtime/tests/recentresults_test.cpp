// The results of the last calls are found again, the oldest giving way; nothing is found that
// was never remembered, not even for an empty key.

#include "platform/runtime/recentresults.h"

#include <QString>
#include <gtest/gtest.h>

using namespace tv;

TEST(RecentResults, TheLastFewAreFoundAndTheOldestGivesWay)
{
    RecentResults<QString, int, 3> recent;
    EXPECT_FALSE(recent.find(QString()).has_value());
    for (int i = 1; i <= 4; ++i) recent.remember(QStringLiteral("text %1").arg(i), i);
    EXPECT_FALSE(recent.find(QStringLiteral("text 1")).has_value());
    for (int i = 2; i <= 4; ++i) EXPECT_EQ(recent.find(QStringLiteral("text %1").arg(i)), i);
    EXPECT_FALSE(recent.find(QStringLiteral("text 5")).has_value());
    EXPECT_FALSE(recent.find(QString()).has_value());
}
