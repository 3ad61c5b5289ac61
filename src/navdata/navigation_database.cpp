// SPDX-License-Identifier: GPL-3.0-or-later
#include "navdata/navigation_database.h"

#include "navdata/checked_values.h"
#include "navdata/frequency.h"

namespace kolmar::navdata {

namespace {

// A command's text: every line followed by CR LF, as a query's text is sent.
std::string linesText(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

}  // namespace

std::array<jet::Dataset*, 6> NavigationDatabase::rowSets() { return {&configq, &wpq, &airway, &Nav, &ilsq, &keys}; }

void NavigationDatabase::close() {
    for (jet::Dataset* rows : rowSets()) rows->close();
    ND.close();
}

NavigationDatabase::NavigationDatabase() {
    for (jet::Dataset* rows : rowSets()) rows->setDatabase(&ND);
    crd.setDatabase(&ND);
    crm.setDatabase(&ND);

    configq.sql = {"select * from config ", "where key = 'CycleName'"};

    wpq.sql = {"select * from waypoints", "", "order by Ident"};

    airway.sql = {
        "SELECT AirwayLegs.AirwayID, Airways.Ident, AirwayLegs.Level, Waypoints.Ident, Waypoints.Latitude, "
        "Waypoints.Longtitude, Waypoints_1.Ident, Waypoints_1.Latitude, Waypoints_1.Longtitude",
        "FROM (Waypoints INNER JOIN (Airways INNER JOIN AirwayLegs ON Airways.ID = AirwayLegs.AirwayID) ON "
        "Waypoints.ID = AirwayLegs.Waypoint1ID) INNER JOIN Waypoints AS Waypoints_1 ON AirwayLegs.Waypoint2ID = "
        "Waypoints_1.ID",
        "ORDER BY Waypoints.Ident, Waypoints_1.Ident,AirwayLegs.Level;"};

    Nav.tableName = "Navaids";
    Nav.addCalculatedField("freqi");
    Nav.setOnCalcFields(NavCalcFields);

    ilsq.sql = {"SELECT Airports.ICAO, Airports.ID , Runways.AirportID, ",
                "Runways.ID AS Runways_ID, Runways.Ident, Runways.TrueHeading,",
                " ILSes.RunwayID, ILSes.Freq, ILSes.Category, ILSes.Ident, ILSes.HasDme, ",
                "ILSes.GsAngle,ILSes.Latitude,Ilses.Longtitude,Ilses.elevation ",
                "FROM (Airports INNER JOIN Runways ON Airports.ID = Runways.AirportID) INNER JOIN ILSes ON "
                "Runways.ID = ILSes.RunwayID;"};
    ilsq.addCalculatedField("freqi");
    ilsq.setOnCalcFields(ilsqCalcFields);

    keys.tableName = "keys";
    keys.indexFieldNames = "klic";

    // The texts of the navigation data go into the X-Plane files, which a control character
    // would break; positions and figures go into fixed-form numbers there.
    for (jet::Dataset* rows : {static_cast<jet::Dataset*>(&configq), static_cast<jet::Dataset*>(&wpq),
                               static_cast<jet::Dataset*>(&airway), static_cast<jet::Dataset*>(&Nav),
                               static_cast<jet::Dataset*>(&ilsq)})
        rows->setControlsAsBlanks(true);
    const std::vector<std::string_view> waypoint{"ID", "Ident"};
    wpq.setOnOpen([waypoint](const jet::Dataset& rows) {
        checkRanges(rows, {{"Latitude", "Waypoints", -90, 90, waypoint}, {"Longtitude", "Waypoints", -180, 180, waypoint}});
    });
    airway.setOnOpen([](const jet::Dataset& rows) {
        checkRanges(rows, {{"Waypoints.Latitude", "Waypoints", -90, 90, {"Waypoints.Ident"}},
                           {"Waypoints.Longtitude", "Waypoints", -180, 180, {"Waypoints.Ident"}},
                           {"Waypoints_1.Latitude", "Waypoints", -90, 90, {"Waypoints_1.Ident"}},
                           {"Waypoints_1.Longtitude", "Waypoints", -180, 180, {"Waypoints_1.Ident"}}});
    });
    Nav.setOnOpen([waypoint](const jet::Dataset& rows) {
        checkRanges(rows, {{"Latitude", "Navaids", -90, 90, waypoint}, {"Longtitude", "Navaids", -180, 180, waypoint}});
    });
    ilsq.setOnOpen([](const jet::Dataset& rows) {
        const std::vector<std::string_view> ils{"ICAO", "Runways.Ident", "ILSes.Ident"};
        checkRanges(rows, {{"Latitude", "ILSes", -90, 90, ils},
                           {"Longtitude", "ILSes", -180, 180, ils},
                           {"GsAngle", "ILSes", 0, 90, ils},
                           {"TrueHeading", "Runways", 0, 360, ils}});
    });

    crd.commandText = linesText({"drop table keys"});
    crm.commandText = linesText({"CREATE TABLE keys", "\t(", "\tklic char(10) PRIMARY KEY", "\t)  "});
}

std::string NavigationDatabase::cycleName() const {
    if (!configq.active() || configq.eof()) return {};
    return configq.asText("val");
}

std::string connectionText(const std::string& ndPath) {
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + ndPath + "nd.mdb;Persist Security Info=False";
}

}  // namespace kolmar::navdata
