# Draws the style boxes of the plan res://draw.json with Godot 3's own renderer and saves
# the window's pixels as res://drawn.png, and each item's size as laid out (a Button is
# never smaller than its font and content margins) as res://drawn.json: each item {"theme", "state", "x", "y", "w", "h"}
# is a Button of that size (the normal and disabled looks, which a Button takes by itself)
# or a Panel showing the theme's Button style of the state (hover, pressed and the others,
# which need a pointer or the keyboard), over a magenta background.
extends SceneTree

var frames = 0
var nodes = []

func _init():
	var file = File.new()
	file.open("res://draw.json", File.READ)
	var plan = parse_json(file.get_as_text())
	var canvas = Control.new()
	canvas.rect_size = Vector2(plan["width"], plan["height"])
	var themes = {}
	for item in plan["items"]:
		if not themes.has(item["theme"]):
			themes[item["theme"]] = load(item["theme"])
		var theme = themes[item["theme"]]
		var node
		if item["state"] == "normal" or item["state"] == "disabled":
			node = Button.new()
			node.theme = theme
			node.focus_mode = Control.FOCUS_NONE
			node.disabled = item["state"] == "disabled"
		else:
			node = Panel.new()
			node.add_stylebox_override("panel", theme.get_stylebox(item["state"], "Button"))
		node.rect_position = Vector2(item["x"], item["y"])
		node.rect_size = Vector2(item["w"], item["h"])
		canvas.add_child(node)
		nodes.append(node)
	get_root().add_child(canvas)
	VisualServer.set_default_clear_color(Color(1, 0, 1))

func _idle(_delta):
	frames += 1
	if frames == 5:
		var image = get_root().get_texture().get_data()
		image.flip_y()
		image.save_png("res://drawn.png")
		var sizes = []
		for node in nodes:
			sizes.append([node.rect_size.x, node.rect_size.y])
		var file = File.new()
		file.open("res://drawn.json", File.WRITE)
		file.store_string(to_json(sizes))
		file.close()
		quit()
	return false
