# Loads every theme listed in res://themes.txt (one res:// path a line) with Godot's own
# loader and prints, as one JSON line after "THEMES ", each theme's Button style boxes:
# {path: {STYLE: {"class", "region": [x, y, w, h], "margin": [l, t, r, b],
#  "content": [l, t, r, b], "texture": [w, h]}}} or {path: "error text"}.
extends SceneTree

const STYLES = ["normal", "hover", "pressed", "disabled", "focus"]

func _init():
	var out = {}
	var list = File.new()
	list.open("res://themes.txt", File.READ)
	while not list.eof_reached():
		var path = list.get_line().strip_edges()
		if path == "":
			continue
		var theme = load(path)
		if theme == null or not (theme is Theme):
			out[path] = "not loaded as a Theme"
			continue
		var styles = {}
		for name in STYLES:
			if not theme.has_stylebox(name, "Button"):
				continue
			var box = theme.get_stylebox(name, "Button")
			var entry = {"class": box.get_class()}
			if box is StyleBoxTexture:
				var r = box.region_rect
				entry["region"] = [r.position.x, r.position.y, r.size.x, r.size.y]
				entry["margin"] = [box.margin_left, box.margin_top, box.margin_right, box.margin_bottom]
				entry["content"] = [box.content_margin_left, box.content_margin_top,
						box.content_margin_right, box.content_margin_bottom]
				if box.texture != null:
					entry["texture"] = [box.texture.get_width(), box.texture.get_height()]
			styles[name] = entry
		out[path] = styles
	print("THEMES " + to_json(out))
	quit()
