// The stored notifications and their persistence: the entities the object
// model gains, each class's dictionary round trip with its defaults and
// clamps, the persistence handler's fetches, counts and deletes, and the
// store file itself, read by the sqlite3 tool, after a restart and when it
// was written before the notification entities existed.

#include <gtest/gtest.h>

#include <filesystem>

#include "NotificationTestSupport.h"
#include "app/notifications/VLNotificationConstants.h"
#include "platform/store/AttributeDescription.h"
#include "platform/store/EntityDescription.h"
#include "platform/store/ManagedObjectModel.h"
#include "platform/store/PersistentStoreCoordinator.h"

namespace {

using namespace notiftest;

// Checks notification storage from three sides: through the model classes' accessors and
// dictionaries, through the persistence handler's fetches and deletes, and through SQL on the
// store file. The tests share the fixture's handler, context() and store path, so what one step
// inserts is what the next one counts, and the order of inserts, saves and deletes inside a test
// matters. Inserts that pass false as the last argument are followed by a single
// saveContextChanges where the rows have to reach the file.
class NotificationStoreTest : public NotificationStoreFixture {};

// MARK: - Model

TEST(NotificationStoreModelTest, TheObjectModelGainsTheEntitiesThroughItsAdderList) {
    // The adder list outlives a single model, so the adder is taken off first to get a baseline
    // model. Without that, the entity could already be present and the comparison of entity counts
    // below would prove nothing.
    VLRemoveObjectModelEntityAdder(VLAddNotificationModelEntities);
    const auto without = VLCreateObjectModel();
    ASSERT_TRUE(without->finish());
    EXPECT_FALSE(without->entityNamed(kVLGenericNotificationIdentifier));
    VLAddObjectModelEntityAdder(VLAddNotificationModelEntities);
    // A second registration must have no effect. If it had one, the entities would be added twice
    // and the total below would no longer be the baseline plus five.
    VLAddObjectModelEntityAdder(VLAddNotificationModelEntities);  // once is enough
    const auto model = VLCreateObjectModel();
    // The model is already created at this point, so the removal does not take its entities away.
    // One removal follows two adds, which fits a list that holds an adder at most once.
    VLRemoveObjectModelEntityAdder(VLAddNotificationModelEntities);
    ASSERT_TRUE(model->finish());
    const auto* generic = model->entityNamed(kVLGenericNotificationIdentifier);
    ASSERT_TRUE(generic);
    for (const char* sub :
         {kVLMessageNotificationIdentifier, kVLActivityNotificationIdentifier, kVLFlowNotificationIdentifier}) {
        const auto* entity = model->entityNamed(sub);
        ASSERT_TRUE(entity) << sub;
        EXPECT_EQ(entity->superentity(), generic) << sub;
        EXPECT_EQ(entity->managedObjectClassName(), sub);
    }
    // Message, activity and flow are the direct children of the generic entity. Together with the
    // generic entity itself and the separate detail entity they make the five that the count below
    // adds to the baseline.
    EXPECT_EQ(generic->subentities().size(), 3u);
    const auto* detail = model->entityNamed(kVLNotificationDetailIdentifier);
    ASSERT_TRUE(detail);
    // A detail is a page of a flow and not a kind of notification, so it has no parent entity. It
    // is tied to its flow by a relationship instead, and a fetch of generic notifications does not
    // return pages.
    EXPECT_FALSE(detail->superentity());
    // The landed entities are still there.
    EXPECT_EQ(model->entities().size(), without->entities().size() + 5);

    // The attribute types decide what the store can hold. The Integer16 ones matter most, since
    // they are why the item counts have to be clamped to 32767 before they are written. A change
    // of type here changes the stored schema.
    const struct {
        const char* entity;
        const char* attribute;
        pf::AttributeType type;
    } attributes[] = {
        {kVLGenericNotificationIdentifier, "notificationType", pf::AttributeType::Integer16},
        {kVLGenericNotificationIdentifier, "notificationIdentifierType", pf::AttributeType::Integer16},
        {kVLGenericNotificationIdentifier, "detailDisplayType", pf::AttributeType::Integer16},
        {kVLGenericNotificationIdentifier, "actionType", pf::AttributeType::Integer16},
        {kVLGenericNotificationIdentifier, "deviceID", pf::AttributeType::String},
        {kVLGenericNotificationIdentifier, "creationTime", pf::AttributeType::Date},
        {kVLGenericNotificationIdentifier, "completionTime", pf::AttributeType::Date},
        {kVLGenericNotificationIdentifier, "title", pf::AttributeType::String},
        {kVLGenericNotificationIdentifier, "titleParameters", pf::AttributeType::String},
        {kVLGenericNotificationIdentifier, "seen", pf::AttributeType::Boolean},
        {kVLGenericNotificationIdentifier, "complete", pf::AttributeType::Boolean},
        {kVLGenericNotificationIdentifier, "compulsory", pf::AttributeType::Boolean},
        {kVLMessageNotificationIdentifier, "message", pf::AttributeType::String},
        {kVLMessageNotificationIdentifier, "messageParameters", pf::AttributeType::String},
        {kVLActivityNotificationIdentifier, "activityType", pf::AttributeType::Integer16},
        {kVLActivityNotificationIdentifier, "activityStatus", pf::AttributeType::Integer16},
        {kVLActivityNotificationIdentifier, "activityProgress", pf::AttributeType::Float},
        {kVLActivityNotificationIdentifier, "nrOfSourceItems", pf::AttributeType::Integer16},
        {kVLActivityNotificationIdentifier, "nrOfCompleteItems", pf::AttributeType::Integer16},
        {kVLActivityNotificationIdentifier, "sourceFolder", pf::AttributeType::String},
        {kVLActivityNotificationIdentifier, "targetFolder", pf::AttributeType::String},
        {kVLActivityNotificationIdentifier, "targetFiles", pf::AttributeType::String},
        {kVLActivityNotificationIdentifier, "sourceFiles", pf::AttributeType::String},
        {kVLNotificationDetailIdentifier, "title", pf::AttributeType::String},
        {kVLNotificationDetailIdentifier, "detailType", pf::AttributeType::Integer16},
        {kVLNotificationDetailIdentifier, "detailXib", pf::AttributeType::String},
        {kVLNotificationDetailIdentifier, "order", pf::AttributeType::Integer16},
    };
    // The ASSERT stops the test at the first attribute that is not found, because the next line
    // dereferences the pointer. A wrong type only records a failure, so several mismatches can
    // show up in one run.
    for (const auto& a : attributes) {
        const auto* attribute = model->entityNamed(a.entity)->attributeNamed(a.attribute);
        ASSERT_TRUE(attribute) << a.entity << "." << a.attribute;
        EXPECT_EQ(attribute->attributeType(), a.type) << a.entity << "." << a.attribute;
    }
    // Sub-entities inherit the generic attributes.
    EXPECT_TRUE(model->entityNamed(kVLActivityNotificationIdentifier)->attributeNamed("deviceID"));
    // The flow's details and the page's belongingFlow are the two ends of one link: pages inserted
    // with a flow later report that flow as their owner.
    EXPECT_TRUE(model->entityNamed(kVLFlowNotificationIdentifier)->relationshipNamed("details"));
    EXPECT_TRUE(detail->relationshipNamed("belongingFlow"));
}

// MARK: - Round trips

TEST_F(NotificationStoreTest, DefaultsOfEachClass) {
    auto generic = VLGenericNotification::notification(context());
    auto message = VLMessageNotification::notification(context());
    auto activity = VLActivityNotification::notification(context());
    auto flow = VLFlowNotification::notification(context());
    auto detail = VLNotificationDetail::notificationDetail(context());
    ASSERT_TRUE(generic && message && activity && flow && detail);
    // This reading is compared with the creation times for equality, without a tolerance, although
    // it is taken after the objects were made. The comparison holds only while the clock stands
    // still between the two, so a ticking clock would break it.
    const pf::Date now = pf::Date::now();
    // The classes differ in just two defaults. The type is 1 for a message, 5 for an activity and
    // 0 for the other two, and the title is an empty string for a message but absent for the
    // others. Code that reads a title has to cope with both forms.
    const struct {
        const char* name;
        VLGenericNotification* n;
        long type;
        std::optional<std::string> title;
    } cases[] = {
        {"generic", generic.get(), 0, std::nullopt},
        {"message", message.get(), 1, std::string()},
        {"activity", activity.get(), 5, std::nullopt},
        {"flow", flow.get(), 0, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.n->notificationType(), c.type) << c.name;
        EXPECT_EQ(c.n->notificationIdentifierType(), 0) << c.name;
        EXPECT_EQ(c.n->detailDisplayType(), 0) << c.name;
        EXPECT_EQ(c.n->actionType(), 0) << c.name;
        EXPECT_EQ(c.n->deviceID(), std::string()) << c.name;
        ASSERT_TRUE(c.n->creationTime()) << c.name;
        EXPECT_DOUBLE_EQ(c.n->creationTime()->timeIntervalSince1970(), now.timeIntervalSince1970()) << c.name;
        // An absent completion time is different from a zero date: a fresh notification has no
        // value at all, and its dictionary leaves the key out.
        EXPECT_FALSE(c.n->completionTime()) << c.name;
        EXPECT_EQ(c.n->title(), c.title) << c.name;
        EXPECT_FALSE(c.n->titleParameters()) << c.name;
        EXPECT_FALSE(c.n->seen() || c.n->complete() || c.n->compulsory()) << c.name;
    }
    EXPECT_EQ(message->message(), std::string());
    EXPECT_FALSE(message->messageParameters());
    EXPECT_EQ(activity->activityType(), 0);
    EXPECT_EQ(activity->activityStatus(), 0);
    EXPECT_EQ(activity->activityProgress(), 0);
    EXPECT_EQ(activity->nrOfSourceItems(), 0);
    EXPECT_EQ(activity->nrOfCompleteItems(), 0);
    EXPECT_TRUE(flow->details().empty());
    EXPECT_EQ(detail->title(), std::string());
    EXPECT_EQ(detail->detailType(), 0);
    // The page's layout name has no default, while its title starts as an empty string. A missing
    // name is therefore the sign that none was given.
    EXPECT_FALSE(detail->detailXib());
    EXPECT_FALSE(detail->belongingFlow());
    EXPECT_EQ(detail->order(), 0);
}

TEST_F(NotificationStoreTest, AMessageDictionaryRoundTripsWithItsClampsAndSkipsWrongClasses) {
    // Each case lists the values the dictionary must hold afterwards and the keys it must not
    // have. Keys in neither list are not checked, which keeps a case down to the rule it is about.
    // An entry of the wrong class is ignored and the default stays: a notificationType given as
    // the number 2 still reads kVLNotificationTypeAlert, because dictionaries carry enumerations
    // as strings.
    const struct {
        const char* name;
        pf::Dictionary in;
        pf::Dictionary out;  // keys that must read so afterwards
        std::vector<std::string> absent;
    } cases[] = {
        {"template with identifier and title only",
         pf::Dictionary{{"notificationIdentifierType", "kVLNotificationIdentifierTypeWelcome"}, {"title", "Welcome"}},
         pf::Dictionary{{"notificationType", "kVLNotificationTypeAlert"},
                        {"notificationIdentifierType", "kVLNotificationIdentifierTypeWelcome"},
                        {"deviceID", ""},
                        {"title", "Welcome"},
                        {"message", ""},
                        {"seen", false},
                        {"complete", false},
                        {"compulsory", false},
                        {"actionType", "kVLNotificationActionTypeNone"},
                        {"detailDisplayType", "kVLDetailDisplayTypeNone"}},
         {"completionTime", "titleParameters", "messageParameters"}},
        {"unknown action, type count kept",
         pf::Dictionary{{"actionType", "kVLNotificationActionTypeJump"},
                        {"notificationType", "VLNotificationTypeCount"}},
         pf::Dictionary{{"actionType", "kVLNotificationActionTypeNone"},
                        {"notificationType", "VLNotificationTypeCount"}},
         {}},
        {"wrong classes skipped",
         pf::Dictionary{{"title", 5},
                        {"deviceID", pf::Array{}},
                        {"message", pf::Dictionary{}},
                        {"notificationType", 2},
                        {"creationTime", "yesterday"},
                        {"messageParameters", 3}},
         pf::Dictionary{
             {"title", ""}, {"deviceID", ""}, {"message", ""}, {"notificationType", "kVLNotificationTypeAlert"}},
         {"messageParameters"}},
        {"blank enumeration strings skipped",
         pf::Dictionary{{"notificationType", "  "}},
         pf::Dictionary{{"notificationType", "kVLNotificationTypeAlert"}},
         {}},
        {"flags from any object",
         pf::Dictionary{{"seen", 1}, {"complete", "YES"}, {"compulsory", true}},
         pf::Dictionary{{"seen", true}, {"complete", true}, {"compulsory", true}},
         {}},
        {"parameters",
         pf::Dictionary{{"titleParameters", "a#$#b"}, {"messageParameters", "15"}},
         pf::Dictionary{{"titleParameters", "a#$#b"}, {"messageParameters", "15"}},
         {}},
    };
    // A notification is built from the input, written out, built again from that output and
    // written out once more. Differences from the raw input are expected on the first pass, where
    // defaults and corrections are applied, but not on the second.
    for (const auto& c : cases) {
        auto n = VLMessageNotification::notificationWithDictionary(c.in, context());
        ASSERT_TRUE(n) << c.name;
        const pf::Dictionary out = n->toDictionary();
        for (const auto& [key, value] : c.out)
            EXPECT_TRUE(out[key].isEqual(value)) << c.name << " " << key << ": " << out[key].description();
        // Optional values that are not set are left out of the dictionary instead of being written
        // as blanks, so a reader can tell absent from empty.
        for (const std::string& key : c.absent) EXPECT_FALSE(out.contains(key)) << c.name << " " << key;
        // The written dictionary makes the same notification again.
        auto again = VLMessageNotification::notificationWithDictionary(out, context());
        const pf::Dictionary twice = again->toDictionary();
        // Equal sizes and the key by key comparison below belong together. The loop alone would
        // miss an extra key in the second dictionary, and the size alone would miss a changed
        // value.
        EXPECT_EQ(twice.size(), out.size()) << c.name;
        for (const auto& [key, value] : out) EXPECT_TRUE(twice[key].isEqual(value)) << c.name << " " << key;
    }
}

TEST_F(NotificationStoreTest, DatesAreDatesOrPositiveNumbersOfSeconds) {
    const pf::Date given = pf::Date::dateWithTimeIntervalSince1970(1234567);
    // Rejected dates are expected to leave the creation time a new notification starts with, which
    // is the current time. As the comparison is exact, the clock must not move between this
    // reading and the inserts in the loop.
    const pf::Date now = pf::Date::now();
    // A number counts as seconds since 1970 and has to be greater than zero, so 1500000.5 is kept
    // with its fraction while 0 and -5 are ignored. A string is not parsed, even when it holds
    // digits such as 1500000.
    const struct {
        const char* name;
        pf::Value creation;
        double expected;
    } cases[] = {
        {"a date", given, 1234567},
        {"a positive number", 1500000.5, 1500000.5},
        {"zero is ignored", 0, now.timeIntervalSince1970()},
        {"a negative number is ignored", -5, now.timeIntervalSince1970()},
        {"a string is ignored", "1500000", now.timeIntervalSince1970()},
    };
    for (const auto& c : cases) {
        auto n = VLGenericNotification::notificationWithDictionary(
            pf::Dictionary{{"creationTime", c.creation}, {"completionTime", c.creation}}, context());
        ASSERT_TRUE(n->creationTime()) << c.name;
        EXPECT_DOUBLE_EQ(n->creationTime()->timeIntervalSince1970(), c.expected) << c.name;
    }
}

TEST_F(NotificationStoreTest, StoredNumbersOutsideTheirRangesReadBackInRange) {
    auto n = VLGenericNotification::notification(context());
    // Out of range numbers fall back to 0 and not to the nearest bound. The identifier type 41 is
    // one above the highest accepted value, and ensureValidState turns it into 0, not into 40. The
    // same call brings the action type 38, the display type 4 and the notification type 7 to 0.
    n->setNotificationIdentifierType(41);
    n->setActionType(38);
    n->setDetailDisplayType(4);
    n->setNotificationType(7);
    n->ensureValidState();
    EXPECT_EQ(n->notificationIdentifierType(), 0);
    EXPECT_EQ(n->actionType(), 0);
    EXPECT_EQ(n->detailDisplayType(), 0);
    EXPECT_EQ(n->notificationType(), 0);
    // The upper bounds are inclusive: 6 for the notification type and 40 for the identifier type
    // survive the same call that reset 7 and 41. Both sides of each bound are tested, so an off by
    // one in the check shows up.
    n->setNotificationType(6);
    n->setNotificationIdentifierType(40);
    n->ensureValidState();
    EXPECT_EQ(n->notificationType(), 6);
    EXPECT_EQ(n->notificationIdentifierType(), 40);
}

TEST_F(NotificationStoreTest, AnActivityDictionaryRoundTripsWithItsClamps) {
    // Counts are limited to the range 0 to 32767: 40000 and 33000 both become 32767, and -4
    // becomes 0. Progress has only the lower limit, so -0.5 becomes 0 but 1.5 stays. The
    // notification type in the input has no say, since an activity given kVLNotificationTypeAlert
    // still writes kVLNotificationTypeActivity. The key name is a fallback for targetFolder and
    // loses when both are given.
    const struct {
        const char* name;
        pf::Dictionary in;
        pf::Dictionary out;
    } cases[] = {
        {"a copy",
         pf::Dictionary{{"activityType", "kVLActivityTypeCopy"},
                        {"activityStatus", "kVLActivityStatusTypeComplete"},
                        {"activityProgress", 1.0},
                        {"nrOfSourceItems", 3},
                        {"nrOfCompleteItems", 2},
                        {"sourceFiles", "a#$#b#$#c"},
                        {"targetFolder", "/static/Data/To"},
                        {"notificationType", "kVLNotificationTypeAlert"}},
         pf::Dictionary{{"activityType", "kVLActivityTypeCopy"},
                        {"activityStatus", "kVLActivityStatusTypeComplete"},
                        {"nrOfSourceItems", 3},
                        {"nrOfCompleteItems", 2},
                        {"sourceFiles", "a#$#b#$#c"},
                        {"targetFolder", "/static/Data/To"},
                        {"notificationType", "kVLNotificationTypeActivity"}}},
        {"negative counts and progress become 0",
         pf::Dictionary{{"nrOfSourceItems", -4}, {"nrOfCompleteItems", -1}, {"activityProgress", -0.5}},
         pf::Dictionary{{"nrOfSourceItems", 0}, {"nrOfCompleteItems", 0}, {"activityProgress", 0}}},
        {"progress above 1 is kept", pf::Dictionary{{"activityProgress", 1.5}},
         pf::Dictionary{{"activityProgress", 1.5}}},
        {"40,000 items are clamped", pf::Dictionary{{"nrOfSourceItems", 40000}, {"nrOfCompleteItems", 33000}},
         pf::Dictionary{{"nrOfSourceItems", 32767}, {"nrOfCompleteItems", 32767}}},
        {"name as the target folder", pf::Dictionary{{"name", "Holidays"}},
         pf::Dictionary{{"targetFolder", "Holidays"}}},
        {"a target folder wins over name", pf::Dictionary{{"name", "Holidays"}, {"targetFolder", "Trips"}},
         pf::Dictionary{{"targetFolder", "Trips"}}},
        {"wrong classes skipped",
         pf::Dictionary{{"activityType", 4}, {"nrOfSourceItems", "7"}, {"sourceFiles", 9}, {"activityProgress", "x"}},
         pf::Dictionary{{"activityType", "kVLActivityTypeUnknown"}, {"nrOfSourceItems", 0}, {"activityProgress", 0}}},
        {"unknown type strings give 0", pf::Dictionary{{"activityType", "kVLActivityTypeTeleport"}},
         pf::Dictionary{{"activityType", "kVLActivityTypeUnknown"}}},
    };
    for (const auto& c : cases) {
        auto a = VLActivityNotification::notificationWithDictionary(c.in, context());
        ASSERT_TRUE(a) << c.name;
        const pf::Dictionary out = a->toDictionary();
        for (const auto& [key, value] : c.out) {
            // Numbers are compared as doubles so that an integer 0 in the table matches a progress
            // stored as a floating-point 0. Booleans are kept out of this branch and compared as
            // objects. The fraction 1.5 has an exact single precision form, so storing it as a
            // Float does not disturb the comparison.
            if (value.isNumber() && !value.isBool()) {
                EXPECT_DOUBLE_EQ(out[key].doubleValue(), value.doubleValue()) << c.name << " " << key;
            } else {
                EXPECT_TRUE(out[key].isEqual(value)) << c.name << " " << key << ": " << out[key].description();
            }
        }
        // An activity whose input had no source files must not gain the key on the way out, just
        // as the other optional values stay out of the dictionary.
        EXPECT_FALSE(out.contains("sourceFiles") && !c.in.contains("sourceFiles")) << c.name;
        // Its dictionary makes the same activity again: strings for the type and status.
        auto again = VLActivityNotification::notificationWithDictionary(out, context());
        // The type and status travel as strings and are numbers inside the object, so this checks
        // that the two directions of that mapping agree, also where an unknown string had been
        // turned into 0.
        EXPECT_EQ(again->activityType(), a->activityType()) << c.name;
        EXPECT_EQ(again->activityStatus(), a->activityStatus()) << c.name;
        EXPECT_EQ(again->nrOfSourceItems(), a->nrOfSourceItems()) << c.name;
    }
    // The setters clamp too.
    auto a = VLActivityNotification::notification(context());
    // The upper limit already applies in the setter, before any validation call: 1,000,000 reads
    // back as 32767. Without it the value would not fit the 16-bit attribute.
    a->setNrOfSourceItems(1'000'000);
    EXPECT_EQ(a->nrOfSourceItems(), 32767);
    a->setNrOfSourceItems(-1'000'000);
    // The lower limit of 0 is checked only after ensureValidState. Code that sets a count directly
    // should not count on a negative value being gone before that call.
    a->ensureValidState();
    EXPECT_EQ(a->nrOfSourceItems(), 0);
}

TEST_F(NotificationStoreTest, ParameterListsStoreJoinedAndEmptyListsStoreNothing) {
    auto n = VLMessageNotification::notification(context());
    // List items are joined into one string with #$# between them, and the number 3 is written as
    // text. Reading the list back gives the string 3, so the original class of an item is lost in
    // storage.
    n->setupTitleParametersArray(pf::Array{pf::Value("Kitchen"), pf::Value(3)});
    EXPECT_EQ(n->titleParameters(), "Kitchen#$#3");
    const auto back = n->titleParametersArray();
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 2u);
    EXPECT_EQ((*back)[0].stringValue(), "Kitchen");
    EXPECT_EQ((*back)[1].stringValue(), "3");
    // An empty list clears the attribute that was set just before, and both the string and the
    // array then read as absent. Callers have to check the optional instead of expecting an empty
    // array back.
    n->setupTitleParametersArray(pf::Array{});
    EXPECT_FALSE(n->titleParameters());
    EXPECT_FALSE(n->titleParametersArray());
    n->setupMessageParametersArray(pf::Array{pf::Value("15")});
    EXPECT_EQ(n->messageParameters(), "15");
    // No list at all has the same effect as an empty one: the stored 15 is removed, not kept.
    n->setupMessageParametersArray(std::nullopt);
    EXPECT_FALSE(n->messageParameters());
    auto a = VLActivityNotification::notification(context());
    a->setupSourceFilesArray(pf::Array{pf::Value("x"), pf::Value("y")});
    a->setupTargetFilesArray(pf::Array{});
    EXPECT_EQ(a->sourceFiles(), "x#$#y");
    EXPECT_FALSE(a->targetFiles());
    // The attribute can also be set directly, past the joining method. A string of spaces is then
    // stored but must not be read as a list with one blank item.
    a->setSourceFiles("   ");
    EXPECT_FALSE(a->sourceFilesArray()) << "a blank list reads as none";
}

TEST_F(NotificationStoreTest, LocalisedTextsFillTheirPlaceholders) {
    // The parameter strings are split at #$#, so Kitchen drive is a single parameter despite its
    // space and replaces the single %@ in the title. In the message, %@ takes 15 and the doubled
    // percent sign turns into one, which gives 15% in the text.
    auto n = VLMessageNotification::notificationWithDictionary(
        pf::Dictionary{{"title", "%@ is almost full"},
                       {"titleParameters", "Kitchen drive"},
                       {"message", "The battery of your storage device is at %@%%. Connect it to a charger."},
                       {"messageParameters", "15"}},
        context());
    EXPECT_EQ(n->localizedTitle(), "Kitchen drive is almost full");
    EXPECT_EQ(n->localizedMessage(), "The battery of your storage device is at 15%. Connect it to a charger.");
    auto detail = VLNotificationDetail::notificationDetail(context());
    // A missing title stays missing after localisation and does not become an empty string. A
    // title such as Page one, which has nothing to fill in, comes back unchanged.
    detail->setTitle(std::nullopt);
    EXPECT_FALSE(detail->localizedTitle());
    detail->setTitle("Page one");
    EXPECT_EQ(detail->localizedTitle(), "Page one");
}

TEST_F(NotificationStoreTest, AFlowIsAlwaysADetailDisplayAndWritesItsPagesInOrder) {
    // Two entries are not dictionaries and have to be skipped without giving up the whole flow.
    // They stand between the real pages on purpose, so that a page's position in this list differs
    // from its number in the flow.
    const pf::Array details{
        pf::Dictionary{{"title", "One"}, {"detailXib", "PageOne"}, {"detailType", "x"}},
        pf::Value("not a page"),
        pf::Dictionary{{"title", "Two"}, {"detailXib", "PageTwo"}},
        pf::Value(7),
        pf::Dictionary{{"title", "Three"}},
    };
    // The pages are made and linked to the flow in the same call, and the last argument saves them
    // together with it.
    auto flow = handler.insertFlowNotification(
        pf::Dictionary{{"actionType", "kVLNotificationActionTypeDismiss"},
                       {"notificationIdentifierType", "kVLNotificationIdentifierTypeFeaturesTour"}},
        details, context(), true);
    ASSERT_TRUE(flow);
    // The input asked for kVLNotificationActionTypeDismiss, but inserting a flow sets the action
    // to the detail display whatever the dictionary says.
    EXPECT_EQ(flow->actionType(), kVLNotificationActionTypeDetailDisplay);
    const auto pages = flow->details();
    ASSERT_EQ(pages.size(), 3u);
    const char* titles[] = {"One", "Two", "Three"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(pages[i]->title(), titles[i]);
        // Pages are numbered by the entries accepted, without gaps. The entries at 0, 2 and 4 of
        // the input become the orders 0, 1 and 2, and an order taken from the input position would
        // fail here.
        EXPECT_EQ(pages[i]->order(), static_cast<long>(i));
        EXPECT_EQ(pages[i]->belongingFlow(), flow);
    }
    const pf::Dictionary out = flow->toDictionary();
    const pf::Array* written = out["details"].array();
    ASSERT_TRUE(written);
    ASSERT_EQ(written->size(), 3u);
    EXPECT_EQ((*written)[0]["title"].stringValue(), "One");
    EXPECT_EQ((*written)[0]["detailXib"].stringValue(), "PageOne");
    EXPECT_EQ((*written)[0]["detailType"].stringValue(), "");
    EXPECT_EQ((*written)[2]["title"].stringValue(), "Three");
    // The third page was given no layout name, so its dictionary lacks the key instead of holding
    // a blank.
    EXPECT_FALSE((*written)[2].dictionary()->contains("detailXib"));
}

// MARK: - Persistence

TEST_F(NotificationStoreTest, BlankDeviceRowsBelongToEveryDeviceAndAQuotedDeviceIDMatchesLiterally) {
    // Pasted unescaped into the text of a query, this value would end the string early and add a
    // condition that is true for each row. It has to be compared as a plain value, so it may match
    // only the one row that has exactly this device ID.
    const std::string quoted = "dev' OR '1'='1";
    const struct {
        long identifier;
        const char* device;
    } rows[] = {{24, "UID-A"}, {25, "UID-B"}, {33, ""}, {22, "dev' OR '1'='1"}, {28, "UID-A\""}};
    for (const auto& r : rows)
        ASSERT_TRUE(handler.insertMessageNotification(messageData(r.identifier, 1, r.device), context(), true));
    // The identifiers are sorted because this test is about which rows match and not about their
    // order. A fetch that gives no list counts as an empty one here.
    auto ids = [](const std::optional<VLNotificationList>& list) {
        std::vector<long> out;
        for (const auto& n : list.value_or(VLNotificationList{})) out.push_back(n->notificationIdentifierType());
        std::sort(out.begin(), out.end());
        return out;
    };
    // The flag decides whether rows with a blank device join the match. For UID-A it adds row 33
    // to row 24, and for a device with no rows of its own it leaves just 33. Row 28 differs from
    // UID-A by a trailing double quote and must not turn up under UID-A, nor 24 under it.
    const struct {
        std::optional<std::string> device;
        bool blank;
        std::vector<long> expected;
    } cases[] = {
        {"UID-A", true, {24, 33}}, {"UID-A", false, {24}},   {"UID-B", true, {25, 33}}, {quoted, false, {22}},
        {quoted, true, {22, 33}},  {"UID-A\"", false, {28}}, {"nobody", true, {33}},    {"", false, {33}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ids(handler.fetchNotificationsForDeviceID(c.device, c.blank, context())), c.expected)
            << *c.device << " blank " << c.blank;
    // Of the five rows only 22 goes. The blank row 33 stays as well, so deleting for a device does
    // not reach the rows shared by all devices, although a fetch can include them.
    EXPECT_TRUE(handler.deleteNotificationsForDeviceID(quoted, context(), true));
    EXPECT_EQ(storedIdentifiers().size(), 4u) << "only the literal match went";
}

TEST_F(NotificationStoreTest, TheDefaultOrderIsKindThenIdentifierThenNewestAndActivitiesNewestCompletionFirst) {
    // The rows are inserted out of order, and 24 appears twice with the same type so that only the
    // creation time can decide between the two. Type 2 has a lower identifier than type 1, which
    // shows that the type is compared before the identifier.
    const struct {
        long identifier, type;
        double created;
    } rows[] = {{33, 4, 10}, {24, 1, 20}, {22, 2, 30}, {12, 3, 40}, {24, 1, 50}, {13, 3, 5}};
    for (const auto& r : rows) {
        auto data = messageData(r.identifier, r.type);
        data.set("creationTime", pf::Date::dateWithTimeIntervalSince1970(r.created));
        // The rows are inserted without saving, and one save after the loop writes them together.
        handler.insertMessageNotification(data, context(), false);
    }
    ASSERT_TRUE(handler.saveContextChanges(context()));
    std::vector<std::pair<long, double>> order;
    const VLNotificationList ordered =
        handler.fetchNotificationsExcludingType(kVLNotificationTypeActivity, false, context())
            .value_or(VLNotificationList{});
    for (const auto& n : ordered)
        order.emplace_back(n->notificationIdentifierType(), n->creationTime()->timeIntervalSince1970());
    // Types run upwards from 1 to 4, identifiers run upwards within a type, and equal pairs run
    // from newest to oldest. So 24 created at 50 comes before 24 created at 20, and 12 comes
    // before 13 within type 3.
    const std::vector<std::pair<long, double>> expected = {{24, 50}, {24, 20}, {22, 30}, {12, 40}, {13, 5}, {33, 10}};
    EXPECT_EQ(order, expected);

    // The item count repeats the completion time and serves as a label for the row. The times are
    // inserted as 100, 300, 200, so neither the insertion order nor its reverse gives the expected
    // 300, 200, 100.
    for (double completed : {100.0, 300.0, 200.0}) {
        handler.insertActivityNotification(
            pf::Dictionary{{"completionTime", pf::Date::dateWithTimeIntervalSince1970(completed)},
                           {"nrOfSourceItems", static_cast<long long>(completed)}},
            context(), true);
    }
    std::vector<long> activities;
    const VLNotificationList newestFirst =
        handler.fetchNotificationsForType(kVLNotificationTypeActivity, false, context()).value_or(VLNotificationList{});
    for (const auto& n : newestFirst)
        activities.push_back(std::static_pointer_cast<VLActivityNotification>(n)->nrOfSourceItems());
    EXPECT_EQ(activities, (std::vector<long>{300, 200, 100}));
}

TEST_F(NotificationStoreTest, GroupedCountsByKindForADeviceLeaveOutCompleteOnes) {
    // The table mixes rows of UID-A, of UID-B and with a blank device, and makes one row of UID-A
    // complete. Each filter therefore changes at least one of the grouped counts.
    const struct {
        long identifier, type;
        const char* device;
        bool complete;
    } rows[] = {{24, 1, "UID-A", false}, {25, 1, "UID-A", false}, {22, 2, "", false},      {12, 3, "UID-A", true},
                {13, 3, "UID-A", false}, {33, 4, "", false},      {34, 4, "UID-B", false}, {32, 1, "UID-B", false}};
    for (const auto& r : rows) {
        auto data = messageData(r.identifier, r.type, r.device);
        data.set("complete", r.complete);
        handler.insertMessageNotification(data, context(), false);
    }
    handler.insertActivityNotification(pf::Dictionary{{"deviceID", "UID-A"}}, context(), false);
    ASSERT_TRUE(handler.saveContextChanges(context()));
    auto groups = handler.fetchNotificationTypesCountForDeviceID("UID-A", true, true, context());
    ASSERT_TRUE(groups);
    std::vector<std::pair<long long, long long>> got;
    for (const auto& g : *groups) got.emplace_back(g["notificationType"].integerValue(), g["count"].integerValue());
    // With both flags set, blank device rows are counted and complete ones are not. Type 1 has 24
    // and 25, type 2 has the blank 22, type 3 has only 13 because 12 is complete, type 4 has the
    // blank 33, and type 5 is the activity. The rows of UID-B add nothing.
    EXPECT_EQ(got, (std::vector<std::pair<long long, long long>>{{1, 2}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}));
    groups = handler.fetchNotificationTypesCountForDeviceID("UID-A", false, false, context());
    got.clear();
    for (const auto& g : *groups) got.emplace_back(g["notificationType"].integerValue(), g["count"].integerValue());
    // With both flags off, type 3 rises to 2 because the complete row 12 now counts, and types 2
    // and 4, which had only blank device rows for this device, disappear. A type without matches
    // gets no group, so callers must not expect an entry with a count of 0.
    EXPECT_EQ(got, (std::vector<std::pair<long long, long long>>{{1, 2}, {3, 2}, {5, 1}}));
    // The count for a single type has no device filter: the two lessons are 33 with a blank device
    // and 34 of UID-B. Its flag leaves out complete rows, which is why the tasks count 1 with it
    // and 2 without it. With no context the answer is 0.
    EXPECT_EQ(handler.fetchNotificationCountForType(kVLNotificationTypeLesson, true, context()), 2);
    EXPECT_EQ(handler.fetchNotificationCountForType(kVLNotificationTypeTask, true, context()), 1);
    EXPECT_EQ(handler.fetchNotificationCountForType(kVLNotificationTypeTask, false, context()), 2);
    EXPECT_EQ(handler.fetchNotificationCountForType(kVLNotificationTypeWarning, true, nullptr), 0);
}

TEST_F(NotificationStoreTest, TheBadgesLookUpsSeeUnsavedRowsAndKeepToTheirDeviceAndLimit) {
    // On an empty store both questions are answered with NO. This gives the later positive answers
    // a known starting point.
    EXPECT_FALSE(handler.hasNotificationsOfType(kVLNotificationTypeActivity, context()));
    EXPECT_FALSE(handler.hasOpenNotificationsOfIdentifierTypes({39, 3}, context()));
    // Identifier 39 appears under three types and three device values, so that the device filter
    // and the sort order can be told apart. Identifier 3 exists only as a complete row.
    const struct {
        long identifier, type;
        const char* device;
        bool complete;
    } rows[] = {{39, 1, "UID-B", false}, {39, 4, "", false},      {3, 4, "UID-A", true},
                {24, 1, "UID-A", false}, {33, 4, "UID-A", false}, {39, 2, "UID-A", false}};
    for (const auto& r : rows) {
        auto data = messageData(r.identifier, r.type, r.device);
        data.set("complete", r.complete);
        handler.insertMessageNotification(data, context(), false);
    }
    // Not saved yet: the look-ups see the rows all the same.
    EXPECT_TRUE(handler.hasOpenNotificationsOfIdentifierTypes({39}, context()));
    EXPECT_FALSE(handler.hasOpenNotificationsOfIdentifierTypes({3}, context())) << "the card is complete";
    // An empty set of identifiers matches nothing. It must not be read as no restriction, since
    // open rows exist at this point.
    EXPECT_FALSE(handler.hasOpenNotificationsOfIdentifierTypes({}, context()));
    EXPECT_FALSE(handler.hasNotificationsOfType(kVLNotificationTypeActivity, context()));
    handler.insertActivityNotification(pf::Dictionary{{"deviceID", "UID-C"}, {"complete", true}}, context(), false);
    EXPECT_TRUE(handler.hasNotificationsOfType(kVLNotificationTypeActivity, context()))
        << "any device, complete or not";

    // This helper keeps the order of the fetch and does not sort, so the comparisons below check
    // the order as well as the contents.
    auto types = [](const std::optional<VLNotificationList>& list) {
        std::vector<std::pair<long, long>> got;
        for (const auto& n : list.value_or(VLNotificationList{}))
            got.emplace_back(n->notificationType(), n->notificationIdentifierType());
        return got;
    };
    using Rows = std::vector<std::pair<long, long>>;
    // Device A and the blank device, open, no activities, in the default order.
    EXPECT_EQ(types(handler.fetchFirstNonActivityNotifications("UID-A", 2, context())), (Rows{{1, 24}, {2, 39}}));
    EXPECT_EQ(types(handler.fetchFirstNonActivityNotifications("UID-A", 10, context())),
              (Rows{{1, 24}, {2, 39}, {4, 33}, {4, 39}}));
    EXPECT_EQ(types(handler.fetchOpenMessageNotifications({39}, "UID-A", 10, context())), (Rows{{2, 39}, {4, 39}}));
    EXPECT_EQ(types(handler.fetchOpenMessageNotifications({39}, "UID-A", 1, context())), (Rows{{2, 39}}));
    // Without a device only blank device rows match, here the single (4,39). An absent device does
    // not mean every device.
    EXPECT_EQ(types(handler.fetchOpenMessageNotifications({39}, std::nullopt, 10, context())), (Rows{{4, 39}}));
    EXPECT_TRUE(types(handler.fetchOpenMessageNotifications({3}, "UID-A", 10, context())).empty());
    // Without a context the fetch returns no list at all, which differs from the empty list of a
    // fetch that found nothing.
    EXPECT_FALSE(handler.fetchFirstNonActivityNotifications("UID-A", 2, nullptr));
    EXPECT_FALSE(handler.hasNotificationsOfType(kVLNotificationTypeActivity, nullptr));
}

TEST_F(NotificationStoreTest, DeletesReachOnlyTheirMatchesAndAnEmptyMatchDeletesNothing) {
    // Identifier 24 exists for both devices, and row 33 has a blank device and a type of its own.
    // Deletes that ignore one of their conditions would therefore remove too many rows and change
    // the counts below.
    for (const auto& [id, device] : std::vector<std::pair<long, std::string>>{
             {24, "UID-A"}, {25, "UID-A"}, {24, "UID-B"}, {33, ""}, {22, "UID-B"}})
        handler.insertMessageNotification(messageData(id, id == 33 ? 4 : 1, device), context(), false);
    ASSERT_TRUE(handler.saveContextChanges(context()));
    // No values: nothing deleted, NO.
    EXPECT_FALSE(handler.deleteNotificationsMatchigValues(pf::Dictionary{}, context(), true));
    EXPECT_FALSE(handler.deleteNotificationsMatchigValues(std::nullopt, context(), true));
    EXPECT_EQ(stored().size(), 5u);
    // All the given values have to match together: only the 24 of UID-B goes, while the 24 of
    // UID-A and the 22 of UID-B stay, leaving four.
    EXPECT_TRUE(handler.deleteNotificationsMatchigValues(
        pf::Dictionary{{"notificationIdentifierType", 24}, {"deviceID", "UID-B"}}, context(), true));
    EXPECT_EQ(stored().size(), 4u);
    EXPECT_TRUE(handler.deleteNotificationsForDeviceID("UID-A", context(), true));
    EXPECT_EQ(storedIdentifiers(), (std::vector<long>{22, 33}));
    // The remaining row 22 is an alert but belongs to UID-B, so nothing is deleted. The answer is
    // still YES, since finding no match is not a failure, unlike a call with no values or no
    // context.
    EXPECT_TRUE(
        handler.deleteNotificationsForType(kVLNotificationTypeAlert, std::optional<std::string>(), context(), true));
    EXPECT_EQ(stored().size(), 2u) << "an absent device matches none";
    EXPECT_TRUE(handler.deleteNotificationsForIdentifierType(33, context(), true));
    EXPECT_EQ(storedIdentifiers(), (std::vector<long>{22}));
    EXPECT_TRUE(handler.deleteAllNotificationsUsingContext(context(), true));
    EXPECT_TRUE(stored().empty());
    EXPECT_FALSE(handler.deleteNotificationsForIdentifierType(33, nullptr, true));
}

TEST_F(NotificationStoreTest, DeletingAFlowTakesItsPages) {
    // The two pages are never deleted by name in this test. They have to go with their flow, or
    // they would stay in the store with no flow to belong to.
    auto flow = handler.insertFlowNotification(
        pf::Dictionary{}, pf::Array{pf::Dictionary{{"title", "a"}}, pf::Dictionary{{"title", "b"}}}, context(), true);
    ASSERT_TRUE(flow);
    pf::FetchRequest pages(kVLNotificationDetailIdentifier);
    // The request asks for pages directly and not through the flow, so it would still find them if
    // they were left behind. The same request is run before and after the delete.
    EXPECT_EQ(context()->executeFetchRequest(pages)->size(), 2u);
    EXPECT_TRUE(handler.deleteNotification(flow, context(), true));
    EXPECT_EQ(context()->executeFetchRequest(pages)->size(), 0u);
}

// MARK: - The store file

TEST_F(NotificationStoreTest, TheStoreFileHoldsSubEntityRowsAndSixteenBitColumnsThatSurviveARestart) {
    // One row of each sub-entity is inserted, and a single save writes them together. The activity
    // is given 40000 source items so that the file shows the clamped number.
    handler.insertMessageNotification(messageData(24, 1, "UID-A"), context(), false);
    handler.insertActivityNotification(pf::Dictionary{{"activityType", "kVLActivityTypeMove"},
                                                      {"nrOfSourceItems", 40000},
                                                      {"nrOfCompleteItems", 12},
                                                      {"deviceID", "UID-A"},
                                                      {"sourceFiles", "a#$#b"}},
                                       context(), false);
    handler.insertFlowNotification(
        pf::Dictionary{{"notificationIdentifierType", "kVLNotificationIdentifierTypeFeaturesTour"},
                       {"notificationType", "kVLNotificationTypeLesson"}},
        pf::Array{pf::Dictionary{{"title", "First"}, {"detailXib", "A"}},
                  pf::Dictionary{{"title", "Second"}, {"detailXib", "B"}},
                  pf::Dictionary{{"title", "Third"}, {"detailXib", "C"}}},
        context(), false);
    ASSERT_TRUE(handler.saveContextChanges(context()));

    // Another program reads the file: one table for the notifications, whose rows tell their sub-entity.
    const std::string tables = sqlite("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name;");
    ASSERT_NE(tables.find("VLGenericNotification"), std::string::npos) << tables;
    ASSERT_NE(tables.find("VLNotificationDetail"), std::string::npos) << tables;
    EXPECT_EQ(tables.find("VLMessageNotification"), std::string::npos) << "sub-entities share the generic table";
    EXPECT_EQ(sqlite("SELECT COUNT(*) FROM VLGenericNotification;"), "3");
    // The ent column tells which sub-entity a row belongs to. Three rows with three distinct
    // values mean that the kinds can still be told apart in the shared table.
    EXPECT_EQ(sqlite("SELECT COUNT(DISTINCT ent) FROM VLGenericNotification;"), "3") << "three sub-entities";
    // The condition picks out the activity, the only row with source items. The file itself holds
    // 32767 for the 40000 given, so the limit is applied before writing and not just on reading.
    // The last number, 4, is the stored form of kVLActivityTypeMove.
    EXPECT_EQ(sqlite("SELECT nrOfSourceItems || ',' || nrOfCompleteItems || ',' || activityType "
                     "FROM VLGenericNotification WHERE nrOfSourceItems > 0;"),
              "32767,12,4");
    // DISTINCT folds equal rows into one line, so a single integer,integer means that each row has
    // a real integer in both columns. A text value or a NULL in one of them would give a second
    // line.
    EXPECT_EQ(sqlite("SELECT DISTINCT typeof(notificationType) || ',' || typeof(notificationIdentifierType) "
                     "FROM VLGenericNotification;"),
              "integer,integer");
    // In SQLite, joining with NULL gives NULL, so the line that reads 4 and a comma shows that the
    // flow's device ID was stored as an empty string and not left out.
    EXPECT_EQ(
        sqlite("SELECT notificationType || ',' || deviceID FROM VLGenericNotification ORDER BY notificationType;"),
        "1,UID-A\n4,\n5,UID-A");
    // The inner query puts the pages in order before they are joined. The column name needs its
    // brackets because ORDER is a keyword in SQL.
    EXPECT_EQ(sqlite("SELECT group_concat(title, ',') FROM (SELECT title FROM VLNotificationDetail ORDER BY [order]);"),
              "First,Second,Third");
    EXPECT_EQ(sqlite("SELECT COUNT(*) FROM VLNotificationDetail WHERE belongingFlow IS NOT NULL;"), "3");

    // The store is opened again so that the checks from here on read what was saved in the file
    // and not the objects inserted above.
    openStore();
    const auto all = stored();
    ASSERT_EQ(all.size(), 3u);
    std::shared_ptr<VLFlowNotification> flow;
    std::shared_ptr<VLActivityNotification> activity;
    // Fetching returns pointers to the generic class, and the casts succeed only if each row came
    // back as the class it was saved as. That is the other half of what the ent column is for.
    for (const auto& n : all) {
        if (auto f = std::dynamic_pointer_cast<VLFlowNotification>(n)) flow = f;
        if (auto a = std::dynamic_pointer_cast<VLActivityNotification>(n)) activity = a;
    }
    ASSERT_TRUE(flow);
    ASSERT_TRUE(activity);
    EXPECT_EQ(activity->nrOfSourceItems(), 32767);
    // The joined string a#$#b is split into two items again after the restart, so the separator
    // survives storage.
    EXPECT_EQ(activity->sourceFilesArray()->size(), 2u);
    const auto pages = flow->details();
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0]->title(), "First");
    EXPECT_EQ(pages[1]->detailXib(), "B");
    EXPECT_EQ(pages[2]->title(), "Third");
    EXPECT_EQ(flow->notificationType(), kVLNotificationTypeLesson);
}

TEST_F(NotificationStoreTest, AStoreWrittenBeforeTheNotificationEntitiesOpensAndGainsThem) {
    // A file written by the model without the notification entities.
    VLAppDelegateProvider::setCurrent(nullptr);
    // The provider lets go of the app object before that object is released, and the file is
    // removed only afterwards, when this test no longer holds the store open.
    app.reset();
    std::filesystem::remove(storePath());
    // The adder must be off before the old app object builds its model, or the file would be
    // created with the notification tables already in it and nothing would be left to migrate.
    VLRemoveObjectModelEntityAdder(VLAddNotificationModelEntities);
    {
        // The inner scope releases this app object before the file is read by the tool and opened
        // again with the larger model. Asking for the coordinator and the context sets up the
        // store, and the save completes the old file.
        auto old = std::make_shared<VLPelloranAppDelegate>();
        ASSERT_TRUE(old->persistentStoreCoordinator());
        ASSERT_TRUE(old->managedObjectContext());
        old->saveContext();
    }
    ASSERT_TRUE(std::filesystem::exists(storePath()));
    // LIKE ignores the case of ASCII letters in SQLite, so the capitals in the pattern also match
    // names such as VLGenericNotification.
    EXPECT_EQ(sqlite("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE '%NOTIFICATION%';"), "0");
    const std::string before = sqlite("SELECT COUNT(*) FROM sqlite_master WHERE type='table';");

    // The adder has to be back before the store is opened, because the model with the new entities
    // is what makes the old file need migrating. It also puts the list back as it was for whatever
    // runs next.
    VLAddObjectModelEntityAdder(VLAddNotificationModelEntities);
    openStore();
    // Inserting and reading back a row shows that the migrated tables can be used and not just
    // that they exist.
    auto n = handler.insertMessageNotification(messageData(24), context(), true);
    ASSERT_TRUE(n);
    EXPECT_EQ(storedIdentifiers(), (std::vector<long>{24}));
    EXPECT_NE(sqlite("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name LIKE '%NOTIFICATION%';"), "0");
    // The counts arrive as text and are converted first, since as strings 9 would be greater than
    // 10. More tables than before means the new ones were added to the old file.
    EXPECT_GT(std::stol(sqlite("SELECT COUNT(*) FROM sqlite_master WHERE type='table';")), std::stol(before));
    // Nothing was set aside: the old file was opened and migrated.
    EXPECT_FALSE(std::filesystem::exists(storePath() + ".unopenable"));
}

TEST_F(NotificationStoreTest, WithoutAContextNothingIsStoredOrFetched) {
    // Without a context an insert gives no object, a fetch gives no list instead of an empty one,
    // and a delete answers NO. Callers can therefore tell a missing context from a store that
    // simply holds nothing.
    EXPECT_FALSE(handler.insertMessageNotification(messageData(24), nullptr, true));
    EXPECT_FALSE(handler.fetchAllNotifications(nullptr));
    EXPECT_FALSE(handler.fetchNotificationTypesCountForDeviceID("UID-A", true, true, nullptr));
    EXPECT_FALSE(handler.deleteAllNotificationsUsingContext(nullptr, true));
}

}  // namespace
