// The page's side of the game, run before main: the user's data folder kept in the
// browser's IndexedDB, the GM service's settings served beside the page, and the hooks the
// page's tests read the game through.

var RICOCHET_DATA_DIR = "/data";

// Tells the player something about their saved game in the page (and on the console): one
// line per subject, the latest text of each.
Module["ricochetNotice"] = (function () {
    var lines = {};
    return function (subject, text) {
        console.warn("ricochet: " + text);
        lines[subject] = text;
        var notice = document.getElementById("notice");
        if (!notice) return;
        notice.textContent = Object.keys(lines).map(function (k) { return lines[k]; }).join(" ");
        notice.hidden = false;
    };
})();

// The browser's IndexedDB, or null where it has none or refuses the page (IDBFS would abort
// the page before the game starts).
function ricochetBrowserStorage() {
    try {
        return typeof indexedDB !== "undefined" && indexedDB ? indexedDB : null;
    } catch (error) {
        return null;
    }
}

Module["arguments"] = Module["arguments"] || [];
Module["preRun"] = Module["preRun"] || [];
Module["preRun"].push(function () {
    var args = Module["arguments"];
    args.push("--data-dir", RICOCHET_DATA_DIR);

    // The saved preferences come back from IndexedDB before the game reads them. Without
    // IndexedDB the folder lives in memory: the game plays and keeps nothing.
    FS.mkdirTree(RICOCHET_DATA_DIR);
    if (ricochetBrowserStorage()) {
        FS.mount(IDBFS, {}, RICOCHET_DATA_DIR);
        addRunDependency("ricochet-user-data");
        // When they cannot be read, nothing is copied back either, so that this visit's fresh
        // store never replaces them.
        FS.syncfs(true, function (error) {
            if (error) {
                Module["ricochetNotice"]("read", "Your saved game could not be read (" + error +
                                         "), so this visit saves nothing.");
            } else {
                Module["ricochetUserDataLoaded"] = true;
            }
            removeRunDependency("ricochet-user-data");
        });
    } else {
        Module["ricochetNotice"]("read", "No storage in this browser (no IndexedDB): you can " +
                                 "play, but nothing is saved.");
    }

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

// Copies the data folder to IndexedDB. The game calls it after every write of its store; the
// writes of one task (a save of many values) make one copy, started at the end of that task.
// One copy runs at a time, and writes that arrive during it start one more after it. Before
// the saved data has been read back there is nothing to copy, and a copy would replace the
// saved data with the empty folder.
(function () {
    var scheduled = false;
    var syncing = false;
    var again = false;
    function copy() {
        scheduled = false;
        if (syncing) {
            again = true;
            return;
        }
        syncing = true;
        FS.syncfs(false, function (error) {
            if (error) {
                Module["ricochetNotice"]("write", "Your progress could not be saved (" + error +
                                         "); the browser's storage may be full.");
            }
            syncing = false;
            if (again) {
                again = false;
                copy();
            }
        });
    }
    function persist() {
        if (!Module["ricochetUserDataLoaded"] || scheduled) return;
        scheduled = true;
        queueMicrotask(copy);
    }
    Module["ricochetPersistUserData"] = persist;

    // A page that is going runs no more tasks after this one, and a copy takes several: the
    // folder's files are put into IndexedDB in one transaction issued and committed at once
    // (IDBFS's own entries), which the browser completes after the page has gone.
    function copyAtOnce() {
        var db = IDBFS.dbs[RICOCHET_DATA_DIR];
        if (!Module["ricochetUserDataLoaded"] || !db) return;
        var store = db.transaction([IDBFS.DB_STORE_NAME], "readwrite").objectStore(IDBFS.DB_STORE_NAME);
        FS.readdir(RICOCHET_DATA_DIR).forEach(function (name) {
            var path = PATH.join2(RICOCHET_DATA_DIR, name);
            if (!FS.isFile(FS.stat(path).mode)) return;
            IDBFS.loadLocalEntry(path, function (error, entry) {
                if (!error) IDBFS.storeRemoteEntry(store, path, entry, function () {});
            });
        });
        // Without it the transaction waits for the page's next task, which never comes.
        if (store.transaction.commit) store.transaction.commit();
    }

    // A hidden tab is the game's pause, in which it saves the player's values; leaving the page
    // pauses it for good. No frame runs then, so the game is told from the event itself.
    function visible(shown) {
        if (Module["ricochetReady"]) _ricochet_page_visible(shown ? 1 : 0);
        persist();
    }
    addEventListener("pagehide", function () {
        if (Module["ricochetReady"]) _ricochet_page_visible(0);
        copyAtOnce();
    });
    document.addEventListener("visibilitychange", function () {
        visible(document.visibilityState === "visible");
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
