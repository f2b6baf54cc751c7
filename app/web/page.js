// The page's side of the game, run before main: the user's data folder kept in the
// browser's IndexedDB, the GM service's settings served beside the page, and the hooks the
// page's tests read the game through.

var RICOCHET_DATA_DIR = "/data";

Module["arguments"] = Module["arguments"] || [];
Module["preRun"] = Module["preRun"] || [];
Module["preRun"].push(function () {
    var args = Module["arguments"];
    args.push("--data-dir", RICOCHET_DATA_DIR);

    // The saved preferences come back from IndexedDB before the game reads them.
    FS.mkdirTree(RICOCHET_DATA_DIR);
    FS.mount(IDBFS, {}, RICOCHET_DATA_DIR);
    addRunDependency("ricochet-user-data");
    FS.syncfs(true, function (error) {
        if (error) console.error("ricochet: the saved data could not be read: " + error);
        Module["ricochetUserDataLoaded"] = true;
        removeRunDependency("ricochet-user-data");
    });

    // The GM settings served beside the page (by the GM service itself, so its address is
    // this page's origin unless the file names another); none means playing offline.
    addRunDependency("ricochet-gm-settings");
    fetch("gm.json", { cache: "no-store" })
        .then(function (reply) { return reply.ok ? reply.json() : null; })
        .then(function (settings) {
            if (!settings) return;
            if (!settings.url) settings.url = location.origin + "/gm";
            FS.mkdirTree("/run");
            FS.writeFile("/run/gm.json", JSON.stringify(settings));
            args.push("--gm-config", "/run/gm.json");
        })
        .catch(function (error) {
            console.warn("ricochet: no GM settings, playing without the service (" + error + ")");
        })
        .finally(function () { removeRunDependency("ricochet-gm-settings"); });
});

// Copies the data folder to IndexedDB. The game calls it after every write of its store;
// one copy runs at a time, and writes that arrive during it start one more after it. Before
// the saved data has been read back there is nothing to copy, and a copy would replace the
// saved data with the empty folder.
(function () {
    var syncing = false;
    var again = false;
    function persist() {
        if (!Module["ricochetUserDataLoaded"]) return;
        if (syncing) {
            again = true;
            return;
        }
        syncing = true;
        FS.syncfs(false, function (error) {
            if (error) console.error("ricochet: the data could not be saved: " + error);
            syncing = false;
            if (again) {
                again = false;
                persist();
            }
        });
    }
    Module["ricochetPersistUserData"] = persist;
    // A tab closed or hidden right after a write still gets its copy started.
    addEventListener("pagehide", persist);
    document.addEventListener("visibilitychange", function () {
        if (document.visibilityState === "hidden") persist();
    });
})();

Module["ricochetReady"] = false;
Module["ricochetState"] = function () {
    return UTF8ToString(_ricochet_state());
};
Module["ricochetSetPreference"] = function (key, value) {
    ccall("ricochet_set_preference", null, ["string", "string"], [String(key), String(value)]);
};
Module["ricochetGetPreference"] = function (key) {
    var text = ccall("ricochet_get_preference", "number", ["string"], [String(key)]);
    return text ? UTF8ToString(text) : null;
};
