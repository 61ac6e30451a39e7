/*
 * Tests for turning labels into hyperlinks. The id passed to MakeDlgItemHyperlink is matched
 * against a child's object name, here "1000". The link gets a blue colour and a hand cursor, is
 * underlined while hovered, and a left click sends the parent a CommandEvent. Its state lives in
 * properties on the link and the parent, and in a HyperlinkFilter child; deleting the filter or
 * the parent's watcher removes them.
 */
#include "calmira_ui/Hyperlink.h"
#include "calmira_ui/CommandEvent.h"
#include "calmira_ui/HyperlinkFilter.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace rfcal::ui {
namespace {

// A parent that records the commands it receives.
class CommandParent : public QWidget {
public:
    // Id and code of each CommandEvent, in the order they arrive.
    std::vector<std::pair<int, int>> commands;

protected:
    // Takes CommandEvents and returns true for them; every other event goes on to QWidget::event.
    bool event(QEvent *event) override {
        if (event->type() == CommandEvent::EventType()) {
            const auto *command = static_cast<CommandEvent *>(event);
            commands.emplace_back(command->Id(), command->Code());
            return true;
        }
        return QWidget::event(event);
    }
};

// The object name carries the control id as text, so the hyperlink calls can find the label by
// number.
QLabel *Label(const char *id, QWidget *parent, int y) {
    auto *label = new QLabel("text", parent);
    label->setObjectName(id);
    label->setGeometry(0, y, 200, 20);
    return label;
}

TEST(CalmiraHyperlink, UnderlineWhileHoveredAndACommandOnAClick) {
    CommandParent parent;
    // Away from the pointer's start at the window's corner.
    QLabel *link = Label("1000", &parent, 50);
    // A sibling that is never made a link, to check that colour and clicks stay on the link alone.
    QLabel *plain = Label("1001", &parent, 80);
    const QColor normal = plain->palette().color(QPalette::WindowText);
    ASSERT_TRUE(MakeDlgItemHyperlink(&parent, 1000));
    // No child is named "1234", so the call fails.
    EXPECT_FALSE(MakeDlgItemHyperlink(&parent, 1234));
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));

    EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(0, 0, 192));
    EXPECT_EQ(plain->palette().color(QPalette::WindowText), normal);
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_FALSE(link->font().underline());

    // Enter and leave are sent directly instead of moving the pointer, so the test does not depend
    // on pointer position.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), link->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(link, &enter);
    EXPECT_TRUE(link->font().underline());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(link, &leave);
    EXPECT_FALSE(link->font().underline());

    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(link, Qt::RightButton, {}, QPoint(5, 5));
    QTest::mouseClick(plain, Qt::LeftButton, {}, QPoint(5, 5));
    // Only the left click on the link gives a command, {1000, 0}; the right click and the click on
    // the plain label give none.
    EXPECT_EQ(parent.commands, (std::vector<std::pair<int, int>>{{1000, 0}}));
}

TEST(CalmiraHyperlink, TheParentIsWatchedOnceAndPropertiesGoWithTheLink) {
    CommandParent parent;
    QLabel *first = Label("1000", &parent, 0);
    QLabel *second = Label("1001", &parent, 30);
    MakeStaticHyperlink(first);
    // The first link stores a watcher object on the parent.
    const QVariant watcher = parent.property(kHyperlinkOriginalProc);
    ASSERT_TRUE(watcher.isValid());
    MakeStaticHyperlink(second);
    // A second link reuses the same watcher, so the parent is watched once.
    EXPECT_EQ(parent.property(kHyperlinkOriginalProc), watcher);
    EXPECT_EQ(first->property(kHyperlinkFromStatic), QVariant(1));
    EXPECT_TRUE(first->property(kHyperlinkUnderlineFont).value<QFont>().underline());

    // Deleting the link's filter removes all four properties from that link only; the second link
    // keeps its own.
    delete first->findChild<HyperlinkFilter *>();
    for (const char *name :
         {kHyperlinkOriginalProc, kHyperlinkOriginalFont, kHyperlinkUnderlineFont, kHyperlinkFromStatic}) {
        EXPECT_FALSE(first->property(name).isValid()) << name;
    }
    EXPECT_TRUE(second->property(kHyperlinkFromStatic).isValid());
    // Deleting the watcher also removes the parent's property.
    delete parent.property(kHyperlinkOriginalProc).value<QObject *>();
    EXPECT_FALSE(parent.property(kHyperlinkOriginalProc).isValid());
}

} // namespace
} // namespace rfcal::ui
