-- Renders audio through Vaskel2 in Ardour, headless (ardour7-lua): records a
-- second and a half of the dummy backend's white noise on a stereo track,
-- then for each plug-in given inserts it on the track with the settings
-- given, exports the track's range as 32-bit float WAV and removes it again.
--   ardour7-lua ardour_render.lua SESSION_DIR EXPORT_DIR PRESET_ID LOWPASS HIPASS
--               NAME=TYPE:ID...
-- TYPE is LV2, LXVST or VST3; each export goes into EXPORT_DIR/NAME/, the
-- track without a plug-in into EXPORT_DIR/input/.
--   ardour7-lua ardour_render.lua discover
-- only lets Ardour list the plug-in files on its paths, as it does when it
-- starts: its VST scanners then fill the cache it reads for them.
if arg[1] == "discover" then
	print("ardour_render: discovered")
	return
end
local sessionDir, exportDir, preset = arg[1], arg[2], arg[3]
local lowpass, hipass = tonumber(arg[4]), tonumber(arg[5])

local function fail(what)
	print("ardour_render: " .. what)
	os.exit(1)
end

AudioEngine:set_backend("None (Dummy)", "", "")
AudioEngine:set_device_name("Uniform White Noise")
if AudioEngine:start(false) ~= 0 then fail("the dummy backend does not start") end
local session = create_session(sessionDir, "render", 48000)
if not session then fail("no session") end

local tracks = session:new_audio_track(2, 2, nil, 1, "Noise", ARDOUR.PresentationInfo.max_order,
	ARDOUR.TrackMode.Normal, true)
local track = tracks:front()
track:rec_enable_control():set_value(1, PBD.GroupControlDisposition.NoGroup)
session:maybe_enable_record(false)
session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep(1500000)
session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep(500000)
track:rec_enable_control():set_value(0, PBD.GroupControlDisposition.NoGroup)
local region
for r in track:playlist():region_list():iter() do region = r end
if not region then fail("nothing recorded") end
local first = region:position():samples()
local last = first + region:length():samples()

local types = { LV2 = ARDOUR.PluginType.LV2, LXVST = ARDOUR.PluginType.LXVST,
	VST3 = ARDOUR.PluginType.VST3 }
local function export(name)
	local e = session:simple_export()
	e:set_name(name)
	e:set_folder(exportDir .. "/" .. name)
	e:set_range(first, last)
	if not e:set_preset(preset) then fail("no export preset " .. preset) end
	if not e:run_export() then fail("the export of " .. name .. " failed") end
end

export("input")
for i = 6, #arg do
	local name, kind, id = arg[i]:match("^([^=]+)=([^:]+):(.+)$")
	if not types[kind] then fail("unknown plug-in type in " .. arg[i]) end
	local plugin = ARDOUR.LuaAPI.new_plugin(session, id, types[kind], "")
	if plugin:isnil() then fail("Ardour finds no " .. kind .. " plug-in " .. id) end
	if track:add_processor_by_index(plugin, 0, nil, true) ~= 0 then fail("cannot insert " .. id) end
	ARDOUR.LuaAPI.set_processor_param(plugin, 0, lowpass)
	ARDOUR.LuaAPI.set_processor_param(plugin, 1, hipass)
	export(name)
	track:remove_processor(plugin, nil, true)
end
session:save_state("", false, false, false, false, false)
print("ardour_render: done")
