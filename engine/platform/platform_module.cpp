// engine_platform: paths, threads and timers, clocks, crypto, zip, XML and JSON adapters,
// formatting. Each facility lives in its own file pair beside this one.
