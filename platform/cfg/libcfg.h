/* libcfg: XML files as trees of elements named by dotted paths ("a.b.c" from the root element).
 * A tree is a Mini-XML tree: callers may add elements to it with Mini-XML calls. */
#ifndef KEZ_LIBCFG_H
#define KEZ_LIBCFG_H

#include <mxml.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Loads the file as a tree; NULL when it cannot be read or parsed. */
mxml_node_t *cfg_init(const char *path);
/* The element of that name (a plain element name is searched anywhere in the tree; a dotted
 * path is followed from the root element), or NULL. */
mxml_node_t *cfg_find_param_node(mxml_node_t *tree, const char *name);
/* The next element after node in document order below top (descending when descend is 1). */
mxml_node_t *cfg_walk_next(mxml_node_t *node, mxml_node_t *top, int descend);
/* The node's dotted path from the root element into buffer (at most size bytes); 0 or -1. */
int cfg_get_node_pathname(mxml_node_t *node, mxml_node_t *tree, char *buffer, int size);
/* The node's text into buffer (at most size bytes, NUL-terminated); 0 or -1. */
int cfg_get_param_value(mxml_node_t *node, char *buffer, int size);
/* Replaces the node's text; 0 or -1. */
int cfg_set_param_value(mxml_node_t *node, const char *text);
int cfg_set_param_email_body_value(mxml_node_t *node, const char *text);
/* A new child element of parent, or NULL. */
mxml_node_t *cfg_add_param_node(mxml_node_t *parent, const char *name);
/* Removes the element with its children; 0 or -1. */
int cfg_del_param_node(mxml_node_t *node);
/* Writes the tree as XML to path; 0 or -1. */
int cfg_save_file(mxml_node_t *tree, const char *path);
/* Releases the tree. */
void cfg_deinit(mxml_node_t *tree);

#ifdef __cplusplus
}
#endif

#endif
